/*
 * Reads and writes mark positions as JSON, with a strict reader for a single mark and a looser one
 * for three. The single mark insists on numbers written as reals, while the three marks accept
 * integers and name their record on failure.
 */
#include "model/pixel_position.h"

#include "model/record_reader.h"

#include <array>
#include <utility>

namespace client {
namespace {

double readWrittenReal(const Json& object, const char* key)
{
    const Json value = json::read<Json>(object, key);
    // The parser keeps 12 and 12.0 as different kinds: 12.0 passes, while 12 is refused, as is a
    // string.
    if (!value.is_number_float())
        throw JsonError(json::keyLabel(key) + ": expected real, got " + json::kindName(value));
    return value.get<double>();
}

}  // namespace

PixelPosition PixelPosition::fromJson(const Json& object)
{
    json::expectObject(object, "PixelPosition");
    PixelPosition p;
    p.x = readWrittenReal(object, "x");
    p.y = readWrittenReal(object, "y");
    p.r = readWrittenReal(object, "r");
    return p;
}

Json PixelPosition::toJson() const
{
    Json out = Json::object();
    out["x"] = x;
    out["y"] = y;
    out["r"] = r;
    return out;
}

namespace {

using Mark = PixelPosition3Mark;
// Pairs each key with its field through member pointers. Reading and writing both loop over this
// table, so they cannot drift apart.
const std::array<std::pair<const char*, double Mark::*>, 9> kMarkKeys{{
    {"x1", &Mark::x1}, {"y1", &Mark::y1}, {"r1", &Mark::r1},
    {"x2", &Mark::x2}, {"y2", &Mark::y2}, {"r2", &Mark::r2},
    {"x3", &Mark::x3}, {"y3", &Mark::y3}, {"r3", &Mark::r3},
}};

}  // namespace

PixelPosition3Mark PixelPosition3Mark::fromJson(const Json& object)
{
    // The wrapper puts the record's name in front of any JsonError thrown inside.
    return record::read("PixelPosition3Mark", [&] {
        json::expectObject(object, "PixelPosition3Mark");
        PixelPosition3Mark marks;
        for (const auto& [key, field] : kMarkKeys)
            marks.*field = record::real(object, key);
        return marks;
    });
}

Json PixelPosition3Mark::toJson() const
{
    Json out = Json::object();
    for (const auto& [key, field] : kMarkKeys)
        out[key] = this->*field;
    return out;
}

}  // namespace client
