/*
 * Reads attribute objects from JSON, writes them back, hashes them, and merges the instrument's
 * own half into the shared half. DeviceAttributes::fromJson drives the read: it builds the client
 * half first, then the shared half, and passes both to merge, whose result is what gets stored as
 * shared. The client half is kept beside it as it was read. The hash functions follow the equality
 * operators, which matters most for calibration lists, since those compare by identity and not by
 * content.
 */
#include "model/device_attributes.h"

#include "model/record_reader.h"

#include <QHash>

namespace client {
namespace {

// An absent text becomes an explicit JSON null, so toJson writes the key either way.
Json optionalText(const std::optional<QString>& value)
{
    return value ? Json(str(*value)) : Json(nullptr);
}

}  // namespace

DeviceClientIsp DeviceClientIsp::fromJson(const Json& object)
{
    return record::read("DeviceClientIsp", [&] {
        json::expectObject(object, "DeviceClientIsp");
        DeviceClientIsp isp;
        isp.cameraId = json::readWhole(object, "cameraId");
        // The fallbacks 20000 and 1024 repeat the member initialisers in the header; change both
        // together, or a parsed object without these keys will differ from a default-constructed
        // one.
        isp.expTime = json::readWholeOr(object, "expTime", 20000);
        isp.gain = json::readWholeOr(object, "gain", 1024);
        return isp;
    });
}

Json DeviceClientIsp::toJson() const
{
    Json out = Json::object();
    out["cameraId"] = cameraId;
    out["expTime"] = expTime;
    out["gain"] = gain;
    return out;
}

QString DeviceClientIsp::toString() const
{
    return TextForm(QStringLiteral("DeviceClientIsp"))
        .add("cameraId", cameraId)
        .add("expTime", expTime)
        .add("gain", gain)
        .text();
}

std::size_t qHash(const DeviceClientIsp& isp, std::size_t seed)
{
    // Takes in the same three fields that operator== compares; a field added to the struct belongs
    // here and in toJson too.
    return qHashMulti(seed, isp.cameraId, isp.expTime, isp.gain);
}

DeviceClientAttributes DeviceClientAttributes::fromJson(const Json& object)
{
    return record::read("DeviceClientAttributes", [&] {
        json::expectObject(object, "DeviceClientAttributes");
        DeviceClientAttributes c;
        c.deviceId = json::read<QString>(object, "deviceId");
        c.deviceName = json::readOr<QString>(object, "deviceName", QString());
        c.model = json::readOr<QString>(object, "model", QString());
        // Both status texts fall back to "2", the same value a default-constructed object has, and
        // not to an empty string like the other texts.
        c.wyDeviceStatus = json::readOr<QString>(object, "wyDeviceStatus", QStringLiteral("2"));
        c.deviceStatus = json::readOr<QString>(object, "deviceStatus", QStringLiteral("2"));
        // An absent list leaves the optional empty. A present one is parsed into a new list with
        // its own identity, so reading the same non-empty JSON twice gives two objects that
        // compare unequal.
        if (auto list = json::readOpt<Json>(object, "cameraFactoryCalibrations"))
            c.cameraFactoryCalibrations = CalibrationList::fromJson(*list, json::keyLabel("cameraFactoryCalibrations"));
        c.currentFwTitle = json::readOr<QString>(object, "current_fw_title", QString());
        c.currentFwVersion = json::readOr<QString>(object, "current_fw_version", QString());
        c.rssi = json::readOpt<QString>(object, "rssi");
        c.signalQuality = json::readOpt<QString>(object, "signalQuality");
        c.sim = json::readOpt<QString>(object, "sim");
        if (const Json* list = json::readArrayOpt(object, "isp")) {
            // Filled locally and then assigned, so an empty array becomes a present, empty vector
            // while a missing key leaves no vector. toJson keeps the difference: [] for the first,
            // null for the second.
            std::vector<DeviceClientIsp> isp;
            for (const Json& element : *list)
                isp.push_back(DeviceClientIsp::fromJson(element));
            c.isp = std::move(isp);
        }
        return c;
    });
}

Json DeviceClientAttributes::toJson() const
{
    Json out = Json::object();
    out["deviceId"] = str(deviceId);
    out["deviceName"] = str(deviceName);
    out["model"] = str(model);
    out["wyDeviceStatus"] = str(wyDeviceStatus);
    out["deviceStatus"] = str(deviceStatus);
    out["cameraFactoryCalibrations"] = cameraFactoryCalibrations ? cameraFactoryCalibrations->toJson() : Json(nullptr);
    out["current_fw_title"] = str(currentFwTitle);
    out["current_fw_version"] = str(currentFwVersion);
    out["rssi"] = optionalText(rssi);
    out["signalQuality"] = optionalText(signalQuality);
    out["sim"] = optionalText(sim);
    if (isp) {
        Json list = Json::array();
        for (const DeviceClientIsp& entry : *isp)
            list.push_back(entry.toJson());
        out["isp"] = std::move(list);
    } else {
        out["isp"] = nullptr;
    }
    return out;
}

QString DeviceClientAttributes::toString() const
{
    return TextForm(QStringLiteral("DeviceClientAttributes"))
        .add("deviceId", deviceId)
        .add("deviceName", deviceName)
        .add("model", model)
        .add("wyDeviceStatus", wyDeviceStatus)
        .add("deviceStatus", deviceStatus)
        .add("cameraFactoryCalibrations",
             cameraFactoryCalibrations ? cameraFactoryCalibrations->toString() : QStringLiteral("null"))
        .add("currentFwTitle", currentFwTitle)
        .add("currentFwVersion", currentFwVersion)
        .add("rssi", rssi)
        .add("signalQuality", signalQuality)
        .add("sim", sim)
        .add("isp", isp ? listText(*isp) : QStringLiteral("null"))
        .text();
}

std::size_t qHash(const DeviceClientAttributes& attributes, std::size_t seed)
{
    // The list is taken out of the copy so that the deep hash covers only fields compared by
    // value; the list is then hashed by presence and identity, as equality sees it. Presence is
    // needed as its own input because an absent list and a present, empty one both give a null
    // identity, yet the two objects are not equal.
    DeviceClientAttributes withoutList = attributes;
    withoutList.cameraFactoryCalibrations.reset();
    const void* list = attributes.cameraFactoryCalibrations ? attributes.cameraFactoryCalibrations->identity() : nullptr;
    return qHashMulti(seed, json::deepHash(withoutList.toJson()), attributes.cameraFactoryCalibrations.has_value(),
                      reinterpret_cast<quintptr>(list));
}

std::size_t qHash(const DeviceAttributes& attributes, std::size_t seed)
{
    return qHashMulti(seed, attributes.client, attributes.shared);
}

WyDeviceAttribute DeviceAttributes::merge(const DeviceClientAttributes& client, WyDeviceAttribute shared)
{
    // A client half without a model keeps the shared one: blanking it would give the
    // fallback capabilities (one camera, not rotatable) to a known instrument.
    if (!client.model.isEmpty())
        shared.model = client.model;
    // These four are copied even when empty, unlike the model above: a client half read without
    // "deviceName" holds an empty string, and that replaces the shared name.
    shared.wyID = client.deviceId;
    shared.deviceName = client.deviceName;
    shared.currentFwTitle = client.currentFwTitle;
    shared.currentFwVersion = client.currentFwVersion;
    // Copying the list copies its shared pointer, so the merged set and the client half hold the
    // very same list and those two lists compare equal.
    if (client.cameraFactoryCalibrations)
        shared.cameraFactoryCalibrations = client.cameraFactoryCalibrations;
    // Here absence, not emptiness, keeps the shared value: a client text that is present but empty
    // still overwrites it.
    if (client.signalQuality)
        shared.signalQuality = *client.signalQuality;
    if (client.sim)
        shared.sim = *client.sim;
    return shared;
}

DeviceAttributes DeviceAttributes::fromJson(const Json& object)
{
    return record::read("DeviceAttributes", [&] {
        json::expectObject(object, "DeviceAttributes");
        DeviceAttributes out;
        out.client = DeviceClientAttributes::fromJson(
            json::expectObject(json::read<Json>(object, "client"), json::keyLabel("client")));
        const Json shared = json::read<Json>(object, "shared");
        json::expectObject(shared, json::keyLabel("shared"));
        // Needs out.client already filled. With client model "" and name "A" over shared model
        // "M7" and name "B", the stored set has model "M7" and name "A". The shared half as
        // received is not kept, so it can't be recovered from the result.
        out.shared = merge(out.client, WyDeviceAttribute::fromJson(shared));
        return out;
    });
}

QString DeviceAttributes::toString() const
{
    return TextForm(QStringLiteral("DeviceAttributes"))
        .add("client", client.toString())
        .add("shared", shared.toString())
        .text();
}

}  // namespace client
