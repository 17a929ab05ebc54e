/*
 * Maps the instrument's working state to and from its one-character wire code and to a text, with
 * idle as the answer for an unknown code.
 */
#include "model/wy_device_status.h"

namespace client {

WyDeviceStatus WyDeviceStatus::fromJson(const QString& code)
{
    if (code == QLatin1String("0"))
        return initializing;
    if (code == QLatin1String("1"))
        return measuring;
    if (code == QLatin1String("3"))
        return testing;
    if (code == QLatin1String("4"))
        return accuracyCalibration;
    // Takes "2" as well as unknown texts, so a code such as "7" is written back as "2".
    return idle;
}

QString WyDeviceStatus::toJson() const
{
    switch (_value) {
    case idle: return QStringLiteral("2");
    case initializing: return QStringLiteral("0");
    case measuring: return QStringLiteral("1");
    case testing: return QStringLiteral("3");
    case accuracyCalibration: return QStringLiteral("4");
    }
    // Reached only when _value lies outside the enumerators; it matches the idle fallback of
    // fromJson.
    return QStringLiteral("2");
}

QString WyDeviceStatus::toString() const
{
    switch (_value) {
    case idle: return QStringLiteral("WyDeviceStatus.idle");
    case initializing: return QStringLiteral("WyDeviceStatus.initializing");
    case measuring: return QStringLiteral("WyDeviceStatus.measuring");
    case testing: return QStringLiteral("WyDeviceStatus.testing");
    case accuracyCalibration: return QStringLiteral("WyDeviceStatus.accuracyCalibration");
    }
    return {};
}

}  // namespace client
