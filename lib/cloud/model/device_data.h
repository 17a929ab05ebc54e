#pragma once

// A platform device's configuration and transport configuration.

#include "base/json.h"
#include "cloud/model/entity_type.h"

#include <QString>

#include <memory>

namespace cloud {

class DeviceConfiguration {
public:
    virtual ~DeviceConfiguration() = default;
    [[nodiscard]] virtual DeviceProfileType getType() const = 0;
    [[nodiscard]] virtual client::Json toJson() const;  // {"type": name}

    // Needs "type" ("Missing type!"); every other key is dropped.
    [[nodiscard]] static std::shared_ptr<const DeviceConfiguration> fromJson(const client::Json& map);
};

class DefaultDeviceConfiguration final : public DeviceConfiguration {
public:
    [[nodiscard]] DeviceProfileType getType() const override { return DeviceProfileType::DEFAULT; }
};

class DeviceTransportConfiguration {
public:
    virtual ~DeviceTransportConfiguration() = default;
    [[nodiscard]] virtual DeviceTransportType getType() const = 0;
    [[nodiscard]] virtual client::Json toJson() const;  // {"type": name}

    // Needs "type" ("Missing type!"). DEFAULT drops the rest; the other kinds keep
    // the whole object they were read from.
    [[nodiscard]] static std::shared_ptr<const DeviceTransportConfiguration> fromJson(const client::Json& map);
};

class DefaultDeviceTransportConfiguration final : public DeviceTransportConfiguration {
public:
    [[nodiscard]] DeviceTransportType getType() const override { return DeviceTransportType::DEFAULT; }
};

// The four kinds that keep their received settings; written back with "type" first
// (the received text) and the other keys unchanged.
class PropertiesTransportConfiguration : public DeviceTransportConfiguration {
public:
    explicit PropertiesTransportConfiguration(client::Json properties) : properties(std::move(properties)) {}
    [[nodiscard]] client::Json toJson() const override;

    const client::Json properties;
};

class MqttDeviceTransportConfiguration final : public PropertiesTransportConfiguration {
public:
    using PropertiesTransportConfiguration::PropertiesTransportConfiguration;
    [[nodiscard]] DeviceTransportType getType() const override { return DeviceTransportType::MQTT; }
};

class CoapDeviceTransportConfiguration final : public PropertiesTransportConfiguration {
public:
    using PropertiesTransportConfiguration::PropertiesTransportConfiguration;
    [[nodiscard]] DeviceTransportType getType() const override { return DeviceTransportType::COAP; }
};

class Lwm2mDeviceTransportConfiguration final : public PropertiesTransportConfiguration {
public:
    using PropertiesTransportConfiguration::PropertiesTransportConfiguration;
    [[nodiscard]] DeviceTransportType getType() const override { return DeviceTransportType::LWM2M; }
};

class SnmpDeviceTransportConfiguration final : public PropertiesTransportConfiguration {
public:
    using PropertiesTransportConfiguration::PropertiesTransportConfiguration;
    [[nodiscard]] DeviceTransportType getType() const override { return DeviceTransportType::SNMP; }
};

struct DeviceData final {
    // The default device data: DEFAULT configuration and DEFAULT transport.
    DeviceData();
    DeviceData(std::shared_ptr<const DeviceConfiguration> configuration,
               std::shared_ptr<const DeviceTransportConfiguration> transportConfiguration);

    std::shared_ptr<const DeviceConfiguration> configuration;
    std::shared_ptr<const DeviceTransportConfiguration> transportConfiguration;

    [[nodiscard]] static DeviceData fromJson(const client::Json& map);
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace cloud
