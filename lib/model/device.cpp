/*
 * Turns a map of column values into a device record and prints such a record for logs. The column
 * readers are layered: the optional ones look up a value and check its stored type, and the
 * required ones call them and throw when nothing came back. fromMap runs them column by column, so
 * the first bad column ends the read with an exception and no partly filled record gets out.
 */
#include "model/device.h"

#include "model/record_reader.h"

namespace client {
namespace {

[[noreturn]] void wrongKind(const char* column, const char* expected, const QVariant& value)
{
    throw JsonError(std::string("Device: column \"") + column + "\": expected " + expected + ", got "
                    + (value.isValid() ? value.typeName() : "null"));
}

bool isNull(const QVariant& value)
{
    // QVariantMap::value gives an invalid QVariant for a key the map lacks, so a missing column
    // and a null one read alike.
    return !value.isValid() || value.isNull();
}

std::optional<QString> optionalText(const QVariantMap& row, const char* column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (isNull(value))
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        wrongKind(column, "text", value);
    return value.toString();
}

std::optional<qint64> optionalInteger(const QVariantMap& row, const char* column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (isNull(value))
        return std::nullopt;
    // Both integer widths are accepted and widened to 64 bits. Text such as "5" or a double such
    // as 5.0 is rejected, although toLongLong could convert either.
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        wrongKind(column, "integer", value);
    return value.toLongLong();
}

QString requiredText(const QVariantMap& row, const char* column)
{
    auto value = optionalText(row, column);
    if (!value)
        throw JsonError(std::string("Device: column \"") + column + "\" is missing");
    return *value;
}

qint64 requiredInteger(const QVariantMap& row, const char* column)
{
    auto value = optionalInteger(row, column);
    // Tests the optional and not the number, so a stored 0 counts as present.
    if (!value)
        throw JsonError(std::string("Device: column \"") + column + "\" is missing");
    return *value;
}

}  // namespace

Device Device::fromMap(const QVariantMap& row)
{
    Device d;
    d.deviceId = requiredText(row, "device_id");
    d.name = requiredText(row, "name");
    d.entityUuid = optionalText(row, "entity_uuid");
    d.pinTime = optionalInteger(row, "pin_time");
    d.ipAddress = optionalText(row, "ip_address");
    d.port = optionalInteger(row, "port");
    d.lastSeenTime = requiredInteger(row, "last_seen_time");
    d.createTime = requiredInteger(row, "create_time");
    const QVariant attributes = row.value(QStringLiteral("attributes"));
    // Empty text never reaches the parser; the attributes then stay unset, which toString prints
    // as null.
    if (attributes.typeId() == QMetaType::QString && !attributes.toString().isEmpty())
        d.attributes = WyDeviceAttribute::fromJson(json::parse(attributes.toString().toUtf8()));
    d.attributesUpdateTime = optionalInteger(row, "attributes_update_time");
    return d;
}

QString Device::toString() const
{
    return TextForm::braced(QStringLiteral("Device"))
        .add("deviceId", deviceId)
        .add("name", name)
        .add("entityUuid", entityUuid)
        .add("pinTime", pinTime)
        .add("ipAddress", ipAddress)
        .add("port", port)
        .add("lastSeenTime", lastSeenTime)
        .add("createTime", createTime)
        .add("attributes", attributes ? attributes->toString() : QStringLiteral("null"))
        .add("attributesUpdateTime", attributesUpdateTime)
        .text();
}

}  // namespace client
