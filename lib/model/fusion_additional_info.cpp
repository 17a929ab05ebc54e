/*
 * Converts fusion records and their editing forms between JSON and value types, and turns an
 * edited form into the record to be saved. An edit travels as FusionSaveInitialData, passes
 * through toAdditionalInfo and leaves as JSON through toJson. The record and the form spell the
 * same values differently, c1_t_d against c1TD, so one cannot be read with the other's fromJson.
 * The toJson functions do not check for NaN or infinity. That is a separate pass,
 * requireFiniteNumbers, to be run on the finished JSON before it becomes text.
 */
#include "model/fusion_additional_info.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <string>

namespace client {
namespace {

// Gives an empty list when readArrayOpt finds none, so a missing list and an empty one look the
// same afterwards, and toJson writes both as [].
QList<double> readNumbers(const Json& map, std::string_view key)
{
    QList<double> out;
    if (const Json* list = json::readArrayOpt(map, key)) {
        // The items share the list's label, so an error about one of them does not carry its
        // position.
        const std::string label = json::keyLabel(key);
        for (const Json& item : *list)
            out.append(json::as<double>(item, label));
    }
    return out;
}

Json numbers(const QList<double>& values)
{
    Json out = Json::array();
    for (const double value : values)
        out.push_back(value);
    return out;
}

// An unset flag leaves its key out instead of writing false, so reading the JSON back keeps "not
// set" apart from "set to false".
void putFlag(Json& out, const char* key, const std::optional<bool>& flag)
{
    if (flag)
        out[key] = *flag;
}

// Hashes presence as well as value: unset goes in as (false, false) and a set false as (true,
// false), in line with operator==, which also tells the two apart.
std::size_t hashFlag(const std::optional<bool>& flag, std::size_t seed)
{
    return qHashMulti(seed, flag.has_value(), flag.value_or(false));
}

// Walks the value depth first and throws at the first bad number, growing the path on the way
// down. A NaN as the second coefficient of the first pair gives
// "additionalInfo.pairs[0].dm_3d_coff[1]: not a finite number".
void checkFinite(const Json& value, const std::string& path)
{
    // Integers are skipped because only a floating-point value can be NaN or infinite.
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        throw JsonError(path + ": not a finite number");
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            checkFinite(it.value(), path + "." + it.key());
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            checkFinite(value[i], path + "[" + std::to_string(i) + "]");
    }
}

}  // namespace

FusionAdditionalInfoPair FusionAdditionalInfoPair::fromJson(const Json& map)
{
    json::expectObject(map, "pair");
    FusionAdditionalInfoPair pair;
    pair.targetKey = json::read<QString>(map, "targetKey");
    pair.primaryXField = json::read<QString>(map, "primaryXField");
    pair.primaryYField = json::read<QString>(map, "primaryYField");
    pair.peerXField = json::read<QString>(map, "peerXField");
    pair.peerYField = json::read<QString>(map, "peerYField");
    // The angle and the direction fall back to the members' own defaults, while the four distances
    // below are read without a fallback.
    pair.rotationAxisXAngle = json::readOr<double>(map, "rotationAxisXAngle", 0);
    pair.clockwise = json::readOr<bool>(map, "clockwise", true);
    pair.invertXDirection = json::readOpt<bool>(map, "invertXDirection");
    pair.invertYDirection = json::readOpt<bool>(map, "invertYDirection");
    pair.switch3DXY = json::readOpt<bool>(map, "switch3DXY");
    pair.dm3dCoff = readNumbers(map, "dm_3d_coff");
    pair.c1TD = json::read<double>(map, "c1_t_d");
    pair.c1TH = json::read<double>(map, "c1_t_h");
    pair.c2TD = json::read<double>(map, "c2_t_d");
    pair.c2TH = json::read<double>(map, "c2_t_h");
    return pair;
}

Json FusionAdditionalInfoPair::toJson() const
{
    Json out = Json::object();
    out["targetKey"] = str(targetKey);
    out["primaryXField"] = str(primaryXField);
    out["primaryYField"] = str(primaryYField);
    out["peerXField"] = str(peerXField);
    out["peerYField"] = str(peerYField);
    out["rotationAxisXAngle"] = rotationAxisXAngle;
    out["clockwise"] = clockwise;
    putFlag(out, "invertXDirection", invertXDirection);
    putFlag(out, "invertYDirection", invertYDirection);
    putFlag(out, "switch3DXY", switch3DXY);
    out["dm_3d_coff"] = numbers(dm3dCoff);
    out["c1_t_d"] = c1TD;
    out["c1_t_h"] = c1TH;
    out["c2_t_d"] = c2TD;
    out["c2_t_h"] = c2TH;
    return out;
}

FusionAdditionalInfo FusionAdditionalInfo::fromJson(const Json& map)
{
    json::expectObject(map, "additionalInfo");
    FusionAdditionalInfo info;
    info.c1C2D = json::read<double>(map, "c1_c2_d");
    info.c1C2H = json::read<double>(map, "c1_c2_h");
    // A fraction is truncated toward zero, so 2999.7 reads as 2999; a record without the key gets
    // 3000.
    info.allowAggWindow = json::readWholeOr(map, "allowAggWindow", kDefaultAllowAggWindow);
    if (const Json* pairs = json::readArrayOpt(map, "pairs")) {
        for (const Json& pair : *pairs)
            info.pairs.append(FusionAdditionalInfoPair::fromJson(pair));
    }
    return info;
}

Json FusionAdditionalInfo::toJson() const
{
    Json out = Json::object();
    out["c1_c2_d"] = c1C2D;
    out["c1_c2_h"] = c1C2H;
    out["allowAggWindow"] = allowAggWindow;
    Json list = Json::array();
    for (const auto& pair : pairs)
        list.push_back(pair.toJson());
    out["pairs"] = std::move(list);
    return out;
}

// Covers the same fields as operator==, so equal pairs hash alike. Keep the two in step: a field
// hashed but not compared would let equal pairs land in different buckets and make lookups fail.
std::size_t qHash(const FusionAdditionalInfoPair& pair, std::size_t seed)
{
    seed = qHashMulti(seed, pair.targetKey, pair.primaryXField, pair.primaryYField, pair.peerXField,
                      pair.peerYField, pair.rotationAxisXAngle, pair.clockwise);
    seed = hashFlag(pair.invertXDirection, seed);
    seed = hashFlag(pair.invertYDirection, seed);
    seed = hashFlag(pair.switch3DXY, seed);
    seed = qHashRange(pair.dm3dCoff.begin(), pair.dm3dCoff.end(), seed);
    return qHashMulti(seed, pair.c1TD, pair.c1TH, pair.c2TD, pair.c2TH);
}

// Each pair's hash seeds the next, so the order of the pairs matters, as it does when operator==
// compares the lists.
std::size_t qHash(const FusionAdditionalInfo& info, std::size_t seed)
{
    seed = qHashMulti(seed, info.c1C2D, info.c1C2H, info.allowAggWindow);
    for (const auto& pair : info.pairs)
        seed = qHash(pair, seed);
    return seed;
}

bool FusionSaveInitialPair::isCalibrated() const
{
    if (dm3dCoff.size() < 6)
        return false;
    // NaN != 0 holds, so a value that is not a number counts as set.
    return std::any_of(dm3dCoff.begin(), dm3dCoff.end(), [](double v) { return v != 0; });
}

// Tests whether an argument is present, not its value, so passing 0 or false does overwrite;
// nullopt keeps the current value. The other fields are copied unchanged.
FusionSaveInitialPair FusionSaveInitialPair::copyWith(std::optional<double> angle, std::optional<bool> sense) const
{
    FusionSaveInitialPair out = *this;
    if (angle)
        out.rotationAxisXAngle = *angle;
    if (sense)
        out.clockwise = *sense;
    return out;
}

// Stricter than the record's reader: the window, the angle, the direction and the list of pairs
// have no fallback here. toJson writes all four, so its output can be read back; a key renamed in
// one must be renamed in the other.
FusionSaveInitialData FusionSaveInitialData::fromJson(const Json& map)
{
    json::expectObject(map, "initialData");
    FusionSaveInitialData data;
    data.masterDeviceId = json::read<QString>(map, "masterDeviceId");
    data.slaveDeviceId = json::read<QString>(map, "slaveDeviceId");
    data.c1C2D = json::read<double>(map, "c1C2D");
    data.c1C2H = json::read<double>(map, "c1C2H");
    data.allowAggWindow = json::read<qint64>(map, "allowAggWindow");
    for (const Json& item : json::readArray(map, "pairs")) {
        json::expectObject(item, "pair");
        FusionSaveInitialPair pair;
        pair.masterTargetId = json::read<QString>(item, "masterTargetId");
        pair.slaveTargetId = json::read<QString>(item, "slaveTargetId");
        pair.c1TD = json::read<double>(item, "c1TD");
        pair.c1TH = json::read<double>(item, "c1TH");
        pair.c2TD = json::read<double>(item, "c2TD");
        pair.c2TH = json::read<double>(item, "c2TH");
        pair.dm3dCoff = readNumbers(item, "dm3dCoff");
        pair.rotationAxisXAngle = json::read<double>(item, "rotationAxisXAngle");
        pair.clockwise = json::read<bool>(item, "clockwise");
        pair.invertXDirection = json::readOpt<bool>(item, "invertXDirection");
        pair.invertYDirection = json::readOpt<bool>(item, "invertYDirection");
        pair.switch3DXY = json::readOpt<bool>(item, "switch3DXY");
        data.pairs.append(std::move(pair));
    }
    return data;
}

Json FusionSaveInitialData::toJson() const
{
    Json out = Json::object();
    out["masterDeviceId"] = str(masterDeviceId);
    out["slaveDeviceId"] = str(slaveDeviceId);
    out["c1C2D"] = c1C2D;
    out["c1C2H"] = c1C2H;
    out["allowAggWindow"] = allowAggWindow;
    Json list = Json::array();
    for (const auto& pair : pairs) {
        Json item = Json::object();
        item["masterTargetId"] = str(pair.masterTargetId);
        item["slaveTargetId"] = str(pair.slaveTargetId);
        item["c1TD"] = pair.c1TD;
        item["c1TH"] = pair.c1TH;
        item["c2TD"] = pair.c2TD;
        item["c2TH"] = pair.c2TH;
        item["dm3dCoff"] = numbers(pair.dm3dCoff);
        item["rotationAxisXAngle"] = pair.rotationAxisXAngle;
        item["clockwise"] = pair.clockwise;
        putFlag(item, "invertXDirection", pair.invertXDirection);
        putFlag(item, "invertYDirection", pair.invertYDirection);
        putFlag(item, "switch3DXY", pair.switch3DXY);
        list.push_back(std::move(item));
    }
    out["pairs"] = std::move(list);
    return out;
}

// Builds the displacement keys from the target ids: master "T1" and slave "T7" give targetKey
// "T1", primaryXField "T1.dx" and peerYField "T7.dy". The two device ids have no field in the
// record, so a caller that needs them must keep them from the form.
FusionAdditionalInfo toAdditionalInfo(const FusionSaveInitialData& data)
{
    FusionAdditionalInfo info;
    info.c1C2D = data.c1C2D;
    info.c1C2H = data.c1C2H;
    info.allowAggWindow = data.allowAggWindow;
    for (const auto& edited : data.pairs) {
        FusionAdditionalInfoPair pair;
        pair.targetKey = edited.masterTargetId;
        pair.primaryXField = edited.masterTargetId + QStringLiteral(".dx");
        pair.primaryYField = edited.masterTargetId + QStringLiteral(".dy");
        pair.peerXField = edited.slaveTargetId + QStringLiteral(".dx");
        pair.peerYField = edited.slaveTargetId + QStringLiteral(".dy");
        // Floor rounds down, not toward zero: 45.9 becomes 45 and -0.5 becomes -1. Saving an
        // already whole angle again leaves it as it is.
        pair.rotationAxisXAngle = std::floor(edited.rotationAxisXAngle);
        pair.clockwise = edited.clockwise;
        pair.invertXDirection = edited.invertXDirection;
        pair.invertYDirection = edited.invertYDirection;
        pair.switch3DXY = edited.switch3DXY;
        pair.dm3dCoff = edited.dm3dCoff;
        pair.c1TD = edited.c1TD;
        pair.c1TH = edited.c1TH;
        pair.c2TD = edited.c2TD;
        pair.c2TH = edited.c2TH;
        info.pairs.append(std::move(pair));
    }
    return info;
}

// The label becomes the root of the path in the error text.
void requireFiniteNumbers(const Json& value, std::string_view label)
{
    checkFinite(value, std::string(label));
}

}  // namespace client
