/*
 * Reads typed values out of JSON with errors that name the key, and compares, hashes, parses and
 * writes JSON values. The readers look a key up through find(), then convert it with a strict
 * as<T>() or, for whole numbers, with a lenient path that also accepts reals. Failures of lookup
 * and kind go through fail() as JsonError. deepEqual() and deepHash() belong together: values that
 * compare equal must hash equal, so a change to one needs the matching change in the other.
 */
#include "base/json.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace client::json {
namespace {

// Joins the two parts without a separator, so callers bring their own ": " or blank.
[[noreturn]] void fail(std::string_view label, const std::string& what)
{
    throw JsonError(std::string(label) + what);
}

[[noreturn]] void wrongKind(std::string_view label, std::string_view expected, const Json& value)
{
    std::string got = kindName(value);
    // A real is shown by value, because "expected integer, got 1.5" says more than "got real".
    // Other kinds are named without their content.
    if (value.is_number_float())
        got = value.dump();
    fail(label, ": expected " + std::string(expected) + ", got " + got);
}

// A value that is not an object counts as having no keys, so the readers report a missing key, or
// give an empty result, instead of a library error. The pointer refers into the object and lasts
// only as long as that member does.
const Json* find(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

qint64 asInteger(const Json& value, std::string_view label)
{
    // Unsigned values above the signed maximum are capped, not wrapped: 18446744073709551615
    // becomes 9223372036854775807 instead of -1. A real is refused even when it is whole, such as
    // 2.0.
    if (value.is_number_integer())
        return value.is_number_unsigned()
            ? static_cast<qint64>(std::min<std::uint64_t>(value.get<std::uint64_t>(),
                                                          std::numeric_limits<qint64>::max()))
            : value.get<qint64>();
    wrongKind(label, "integer", value);
}

// Reports a missing key and a null value with different messages, and returns a reference into the
// object, not a copy.
const Json& present(const Json& object, std::string_view key)
{
    const Json* value = find(object, key);
    if (!value)
        fail("missing ", keyLabel(key));
    if (value->is_null())
        fail(keyLabel(key), " is null");
    return *value;
}

}  // namespace

std::string keyLabel(std::string_view key)
{
    return "key \"" + std::string(key) + "\"";
}

std::string kindName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: return "object";
    case Json::value_t::array: return "array";
    case Json::value_t::string: return "string";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "real";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::null: return "null";
    default: return "other";
    }
}

template <>
QString as<QString>(const Json& value, std::string_view label)
{
    if (!value.is_string())
        wrongKind(label, "string", value);
    return qs(value.get_ref<const std::string&>());
}

template <>
std::string as<std::string>(const Json& value, std::string_view label)
{
    if (!value.is_string())
        wrongKind(label, "string", value);
    return value.get<std::string>();
}

template <>
bool as<bool>(const Json& value, std::string_view label)
{
    if (!value.is_boolean())
        wrongKind(label, "boolean", value);
    return value.get<bool>();
}

template <>
qint64 as<qint64>(const Json& value, std::string_view label)
{
    return asInteger(value, label);
}

template <>
int as<int>(const Json& value, std::string_view label)
{
    const qint64 v = asInteger(value, label);
    // Narrowing comes after the check: 3000000000 fits qint64 but not int, so it throws instead of
    // turning negative.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        fail(label, ": integer out of range, got " + std::to_string(v));
    return static_cast<int>(v);
}

template <>
double as<double>(const Json& value, std::string_view label)
{
    // Whole numbers are accepted too, so 3 reads as 3.0; past 2^53 the result may be rounded.
    if (!value.is_number())
        wrongKind(label, "number", value);
    return value.get<double>();
}

template <>
Json as<Json>(const Json& value, std::string_view)
{
    return value;
}

// Null is an error except when the caller asks for Json, where null is a legitimate value and is
// returned.
template <typename T>
T read(const Json& object, std::string_view key)
{
    const Json* value = find(object, key);
    if (!value)
        fail("missing ", keyLabel(key));
    if (value->is_null() && !std::is_same_v<T, Json>)
        fail(keyLabel(key), " is null");
    return as<T>(*value, keyLabel(key));
}

// Absent and null both give nullopt, even for Json, which differs from read<Json>(). A present
// value of the wrong kind still throws.
template <typename T>
std::optional<T> readOpt(const Json& object, std::string_view key)
{
    const Json* value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return as<T>(*value, keyLabel(key));
}

// The template bodies are in this source file, so other sources can link only to the types
// instantiated here. A new type needs an as<T>() specialisation above and a line in the list
// below.
#define QUORVANE_JSON_INSTANTIATE(T)                                  \
    template T read<T>(const Json&, std::string_view);                \
    template std::optional<T> readOpt<T>(const Json&, std::string_view);
QUORVANE_JSON_INSTANTIATE(QString)
QUORVANE_JSON_INSTANTIATE(std::string)
QUORVANE_JSON_INSTANTIATE(bool)
QUORVANE_JSON_INSTANTIATE(int)
QUORVANE_JSON_INSTANTIATE(qint64)
QUORVANE_JSON_INSTANTIATE(double)
QUORVANE_JSON_INSTANTIATE(Json)
#undef QUORVANE_JSON_INSTANTIATE

std::optional<qint64> readTruncatedOpt(const Json& object, std::string_view key)
{
    // Reals are cut towards zero, so 2.9 gives 2 and -2.9 gives -2, and values past the range stop
    // at its ends.
    const Json* value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number_integer())
        return asInteger(*value, keyLabel(key));
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // NaN must go first: it fails both range comparisons below and would reach the cast, whose
        // result is then undefined.
        if (std::isnan(d))
            fail(keyLabel(key), ": number out of range, got " + value->dump());
        // 2^63 is the first real past the range; -2^63 is the range's own end.
        if (d >= 9223372036854775808.0)
            return std::numeric_limits<qint64>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(std::trunc(d));
    }
    wrongKind(keyLabel(key), "number", *value);
}

qint64 readWhole(const Json& object, std::string_view key)
{
    (void)present(object, key);
    // The optional is set here, since present() has already thrown for the two cases that leave it
    // empty, absent and null.
    return *readTruncatedOpt(object, key);
}

// The fallback covers an absent or null key only; a string, for example, still throws.
qint64 readWholeOr(const Json& object, std::string_view key, qint64 fallback)
{
    return readTruncatedOpt(object, key).value_or(fallback);
}

// Unlike read<int>(), this accepts 12.7 and returns 12. A real beyond qint64 arrives capped and
// then fails the int check.
int readWholeInt(const Json& object, std::string_view key)
{
    const qint64 value = readWhole(object, key);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        fail(keyLabel(key), ": integer out of range, got " + std::to_string(value));
    return static_cast<int>(value);
}

const Json& readObject(const Json& object, std::string_view key)
{
    return expectObject(present(object, key), keyLabel(key));
}

const Json& readArray(const Json& object, std::string_view key)
{
    return expectArray(present(object, key), keyLabel(key));
}

// nullptr stands for absent or null, while another kind throws. The pointer refers into the given
// object.
const Json* readObjectOpt(const Json& object, std::string_view key)
{
    const Json* value = find(object, key);
    if (!value || value->is_null())
        return nullptr;
    return &expectObject(*value, keyLabel(key));
}

const Json* readArrayOpt(const Json& object, std::string_view key)
{
    const Json* value = find(object, key);
    if (!value || value->is_null())
        return nullptr;
    return &expectArray(*value, keyLabel(key));
}

// True for a key that holds null, where hasValue() is false.
bool has(const Json& object, std::string_view key) { return find(object, key) != nullptr; }

bool hasValue(const Json& object, std::string_view key)
{
    const Json* value = find(object, key);
    return value && !value->is_null();
}

// Returns its own argument, so the result must not outlive the value passed in.
const Json& expectObject(const Json& value, std::string_view label)
{
    if (!value.is_object())
        wrongKind(label, "object", value);
    return value;
}

const Json& expectArray(const Json& value, std::string_view label)
{
    if (!value.is_array())
        wrongKind(label, "array", value);
    return value;
}

// Compares by content, with whole numbers and reals kept apart: 1 and 1.0 differ here, although
// the library's own comparison calls them equal. The recursion carries that rule into nested
// objects and arrays.
bool deepEqual(const Json& a, const Json& b)
{
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        // Keys are unique within an object, so equal sizes plus finding each key of a in b is
        // enough; member order plays no part.
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !deepEqual(it.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!deepEqual(a[i], b[i]))
                return false;
        }
        return true;
    }
    if (a.is_number_float() && b.is_number_float())
        return a.get<double>() == b.get<double>();
    if (a.is_number_integer() && b.is_number_integer()) {
        // Exact: whole numbers past 2^53 differ although their reals are equal.
        if (a.is_number_unsigned() == b.is_number_unsigned())
            return a.is_number_unsigned() ? a.get<std::uint64_t>() == b.get<std::uint64_t>()
                                          : a.get<std::int64_t>() == b.get<std::int64_t>();
        // The same number can be held either way: a parsed 5 is unsigned, one built from an int is
        // signed. The sign is tested before the cast, as -1 would otherwise equal
        // 18446744073709551615.
        const Json& unsignedSide = a.is_number_unsigned() ? a : b;
        const std::int64_t signedValue = (a.is_number_unsigned() ? b : a).get<std::int64_t>();
        return signedValue >= 0 && static_cast<std::uint64_t>(signedValue) == unsignedSide.get<std::uint64_t>();
    }
    // Without this the last line would let the library convert the whole number and report 1 equal
    // to 1.0.
    if (a.is_number() && b.is_number())
        return false;  // a whole number and a real
    return a == b;
}

std::size_t deepHash(const Json& value, std::size_t seed)
{
    const auto combine = [](std::size_t h, std::size_t v) {
        // The shifts of the running hash make the result depend on order, which arrays need.
        return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    };
    // Signed and unsigned whole numbers are one kind here, as they are for equality.
    const auto kind =
        value.is_number() ? (value.is_number_float() ? 1u : 2u) : 10u + static_cast<unsigned>(value.type());
    std::size_t h = combine(seed, kind);
    if (value.is_object()) {
        // Order-free: a sum of the members' hashes.
        std::size_t sum = 0;
        // Key and value are mixed before summing, so swapping the values of two keys changes what
        // is added.
        for (auto it = value.begin(); it != value.end(); ++it)
            sum += combine(std::hash<std::string>{}(it.key()), deepHash(it.value()));
        return combine(h, sum);
    }
    if (value.is_array()) {
        for (const auto& item : value)
            h = combine(h, deepHash(item));
        return h;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        return combine(h, std::hash<double>{}(d == 0 ? 0.0 : d));  // -0.0 hashes as 0.0
    }
    // Numbers up to the signed maximum are hashed as signed, so a 5 held either way gives one
    // hash, as deepEqual() requires. Larger ones have no signed counterpart and are hashed as
    // unsigned.
    constexpr auto kSignedMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > kSignedMax)
        return combine(h, std::hash<std::uint64_t>{}(value.get<std::uint64_t>()));
    if (value.is_number_integer())
        return combine(h, std::hash<std::int64_t>{}(value.get<std::int64_t>()));
    return combine(h, std::hash<std::string>{}(value.dump()));
}

// Turns the library's parse error into JsonError, the type the readers throw as well. Empty text
// is such an error.
Json parse(const QByteArray& text)
{
    try {
        return Json::parse(text.constBegin(), text.constEnd());
    } catch (const Json::parse_error& e) {
        throw JsonError(std::string("not JSON: ") + e.what());
    }
}

std::optional<Json> tryParse(const QByteArray& text)
{
    // The last argument turns exceptions off, so bad text yields a discarded value. The text
    // "null" is valid and returns a set optional holding a JSON null.
    Json value = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray dump(const Json& value)
{
    // Indent -1 gives one compact line and false leaves non-ASCII characters unescaped. Invalid
    // UTF-8 in a string is replaced by U+FFFD, where the default handler would throw.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString dumpString(const Json& value) { return QString::fromUtf8(dump(value)); }

}  // namespace client::json
