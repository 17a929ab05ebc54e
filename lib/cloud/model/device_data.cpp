/*
 * Reads and writes a device's two settings objects, choosing the concrete class from the "type"
 * key. DeviceData checks the outer object and passes each part to the factory of its base class.
 * The parts are held through shared pointers to const, so copies of a DeviceData share them and
 * cannot alter them through those pointers.
 */
#include "cloud/model/device_data.h"

#include "cloud/model/base_data.h"
#include "cloud/model/describe.h"

namespace cloud {

using client::Json;
namespace json = client::json;

namespace {

QString typeText(const Json& map)
{
    json::expectObject(map, "configuration");
    // Tested apart from the read below so that a missing key gets its own message.
    if (!json::has(map, "type"))
        throw client::JsonError("Missing type!");
    return json::read<QString>(map, "type");
}

}  // namespace

Json DeviceConfiguration::toJson() const
{
    Json out = Json::object();
    // getType is virtual, so this one body serves each subclass that does not override toJson.
    out["type"] = client::str(toShortString(getType()));
    return out;
}

std::shared_ptr<const DeviceConfiguration> DeviceConfiguration::fromJson(const Json& map)
{
    // There is one kind to build, but the switch still makes the type text go through typeText and
    // the parser before the default object is returned.
    switch (deviceProfileTypeFromString(typeText(map))) {
    case DeviceProfileType::DEFAULT: break;
    }
    return std::make_shared<const DefaultDeviceConfiguration>();
}

Json DeviceTransportConfiguration::toJson() const
{
    Json out = Json::object();
    out["type"] = client::str(toShortString(getType()));
    return out;
}

Json PropertiesTransportConfiguration::toJson() const
{
    Json out = DeviceTransportConfiguration::toJson();
    // The properties include the "type" key they were read with, so this loop replaces the name
    // written by the base call with the received text. They must be a JSON object, since key()
    // does not work on array elements; fromJson ensures that through typeText.
    for (auto it = properties.begin(); it != properties.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

std::shared_ptr<const DeviceTransportConfiguration> DeviceTransportConfiguration::fromJson(const Json& map)
{
    switch (deviceTransportTypeFromString(typeText(map))) {
    case DeviceTransportType::DEFAULT: return std::make_shared<const DefaultDeviceTransportConfiguration>();
    // The whole map is passed on, "type" included, which is what lets toJson give back the
    // received settings.
    case DeviceTransportType::MQTT: return std::make_shared<const MqttDeviceTransportConfiguration>(map);
    case DeviceTransportType::COAP: return std::make_shared<const CoapDeviceTransportConfiguration>(map);
    case DeviceTransportType::LWM2M: return std::make_shared<const Lwm2mDeviceTransportConfiguration>(map);
    case DeviceTransportType::SNMP: return std::make_shared<const SnmpDeviceTransportConfiguration>(map);
    }
    // Reached only if the value matches none of the cases, so a new transport type without a case
    // ends in an exception and not in a missing return value.
    throw client::JsonError("No element");
}

DeviceData::DeviceData()
    : configuration(std::make_shared<const DefaultDeviceConfiguration>()),
      transportConfiguration(std::make_shared<const DefaultDeviceTransportConfiguration>())
{
}

// Neither pointer may be null, because toJson and toString dereference both without a check.
DeviceData::DeviceData(std::shared_ptr<const DeviceConfiguration> configuration,
                       std::shared_ptr<const DeviceTransportConfiguration> transportConfiguration)
    : configuration(std::move(configuration)), transportConfiguration(std::move(transportConfiguration))
{
}

DeviceData DeviceData::fromJson(const Json& map)
{
    json::expectObject(map, "deviceData");
    const Json configuration = json::read<Json>(map, "configuration");
    // Both parts are checked to be objects before either is parsed. If the configuration lacks
    // "type" and the transport is a number, the transport is what gets reported.
    json::expectObject(configuration, json::keyLabel("configuration"));
    const Json transport = json::read<Json>(map, "transportConfiguration");
    json::expectObject(transport, json::keyLabel("transportConfiguration"));
    return DeviceData(DeviceConfiguration::fromJson(configuration), DeviceTransportConfiguration::fromJson(transport));
}

Json DeviceData::toJson() const
{
    Json out = Json::object();
    out["configuration"] = configuration->toJson();
    out["transportConfiguration"] = transportConfiguration->toJson();
    return out;
}

QString DeviceData::toString() const
{
    // Goes through each part's toJson, so settings kept from the received object show up in this
    // text as well.
    return client::TextForm::braced(QStringLiteral("DeviceData"))
        .add("configuration", describe(configuration->toJson()))
        .add("transportConfiguration", describe(transportConfiguration->toJson()))
        .text();
}

}  // namespace cloud
