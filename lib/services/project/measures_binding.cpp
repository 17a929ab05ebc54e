/*
 * Builds the JSON that binds a device's values to a point, in one of two shapes chosen by whether
 * the device type is a known model. The codes keep the order of the list given, except in the
 * global form, where they become members of an object.
 */
#include "services/project/measures_binding.h"

#include "model/device_capabilities.h"

namespace client {

QString coordinateSystemName(CoordinateSystem system)
{
    return system == CoordinateSystem::global ? QStringLiteral("Global") : QStringLiteral("Local");
}

bool isCameraInstrumentType(const QString& deviceType) { return DeviceSpec::isKnownModel(deviceType.trimmed()); }

Json measuresAdditionalInfo(const QString& deviceType, CoordinateSystem system, const QString& targetId,
                            const QStringList& fields)
{
    Json codes = Json::array();
    for (const QString& code : fields)
        codes.push_back(str(code));
    Json info = Json::object();
    if (!isCameraInstrumentType(deviceType)) {
        Json device = Json::object();
        device["fields"] = std::move(codes);
        info["device"] = std::move(device);
        return info;
    }
    Json channel = Json::object();
    channel["key"] = str(targetId);
    // The codes "X" and "Y" give {"X3d": "X", "Y3d": "Y"} here and ["X", "Y"] in the local system;
    // a repeated code fills the same member again.
    if (system == CoordinateSystem::global) {
        Json named = Json::object();
        for (const QString& code : fields)
            named[str(code + QStringLiteral("3d"))] = str(code);
        channel["fields"] = std::move(named);
    } else {
        channel["fields"] = std::move(codes);
    }
    channel["prefix"] = "";
    channel["separator"] = ".";
    info["channel"] = std::move(channel);
    return info;
}

}  // namespace client
