#pragma once

// Strict readers over nlohmann::ordered_json with one set of failure texts, and the
// small conversions between JSON text and Qt strings. ordered_json keeps key order
// and the integer/real distinction, both of which the wire formats fix.
//
// Failure texts (a JsonError's what()):
//   missing key "name"
//   key "name" is null
//   key "name": expected string, got integer
//   key "name": expected integer, got 1.0   (a real is shown by its value)
// The reader of a whole value (`as`) uses the caller's label in place of key "name".

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace client {

using Json = nlohmann::ordered_json;

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

// "object", "array", "string", "integer", "real", "boolean", "null".
[[nodiscard]] std::string kindName(const Json& value);

// Reads one value of type T. T is one of: QString, std::string, bool, int, qint64,
// double, Json (any kind). Integers refuse reals, even 1.0; reals take integers.
template <typename T>
[[nodiscard]] T as(const Json& value, std::string_view label);
template <> QString as<QString>(const Json&, std::string_view);
template <> std::string as<std::string>(const Json&, std::string_view);
template <> bool as<bool>(const Json&, std::string_view);
template <> int as<int>(const Json&, std::string_view);
template <> qint64 as<qint64>(const Json&, std::string_view);
template <> double as<double>(const Json&, std::string_view);
template <> Json as<Json>(const Json&, std::string_view);

// The key must be present and not null.
template <typename T>
[[nodiscard]] T read(const Json& object, std::string_view key);

// Absent or null gives nullopt; a value of another kind still fails.
template <typename T>
[[nodiscard]] std::optional<T> readOpt(const Json& object, std::string_view key);

// Absent or null gives the fallback; a value of another kind still fails.
template <typename T>
[[nodiscard]] T readOr(const Json& object, std::string_view key, T fallback)
{
    auto value = readOpt<T>(object, key);
    return value ? std::move(*value) : std::move(fallback);
}

// Any JSON number as a whole number, truncated toward zero (the instrument's rule). A
// number beyond the signed 64-bit range is held at its nearest end, so an odd value
// in one field never fails a whole record.
[[nodiscard]] std::optional<qint64> readTruncatedOpt(const Json& object, std::string_view key);
// The same for a required key: missing and null fail with the uniform texts.
[[nodiscard]] qint64 readWhole(const Json& object, std::string_view key);
// The same with a fallback for absent or null.
[[nodiscard]] qint64 readWholeOr(const Json& object, std::string_view key, qint64 fallback);
// readWhole for an int field: a whole number outside int fails ("integer out of range").
[[nodiscard]] int readWholeInt(const Json& object, std::string_view key);

// key "name": the label every failure text uses for a member.
[[nodiscard]] std::string keyLabel(std::string_view key);

// A member that must be an object or an array (present and not null).
[[nodiscard]] const Json& readObject(const Json& object, std::string_view key);
[[nodiscard]] const Json& readArray(const Json& object, std::string_view key);
// Absent or null gives nullptr; a value of another kind still fails.
[[nodiscard]] const Json* readObjectOpt(const Json& object, std::string_view key);
[[nodiscard]] const Json* readArrayOpt(const Json& object, std::string_view key);

[[nodiscard]] bool has(const Json& object, std::string_view key);          // present, maybe null
[[nodiscard]] bool hasValue(const Json& object, std::string_view key);     // present and not null

// Object and array checks for a whole value.
const Json& expectObject(const Json& value, std::string_view label);
const Json& expectArray(const Json& value, std::string_view label);

// Deep equality where maps compare by keys and values whatever their order, lists
// item by item, and numbers by kind and value (2 and 2.0 differ, -0.0 equals 0.0);
// with a hash that agrees with it.
[[nodiscard]] bool deepEqual(const Json& a, const Json& b);
[[nodiscard]] std::size_t deepHash(const Json& value, std::size_t seed = 0);

// Text conversions. parse() fails with JsonError("not JSON: …").
[[nodiscard]] Json parse(const QByteArray& text);
[[nodiscard]] std::optional<Json> tryParse(const QByteArray& text);
[[nodiscard]] QByteArray dump(const Json& value);       // compact, key order kept
[[nodiscard]] QString dumpString(const Json& value);

}  // namespace json

[[nodiscard]] inline QString qs(const std::string& text) { return QString::fromStdString(text); }
[[nodiscard]] inline std::string str(const QString& text) { return text.toStdString(); }

}  // namespace client
