#pragma once

// One of the instrument's own MQTT cloud links, as its local HTTP interface reads and
// writes it. Reading: a missing or null key takes its default, whole numbers accept
// any number (truncated toward zero), a value of another kind fails the whole read.
// Writing: every key, in the order of the fields below.

#include "base/json.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace client {

struct CloudConnectionDuration {
    qint64 secs = 60;
    qint64 nanos = 0;

    bool operator==(const CloudConnectionDuration&) const = default;

    [[nodiscard]] static CloudConnectionDuration fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct CloudConnectionTopics {
    QString telemetry = QStringLiteral("v1/things/wy/telemetry");
    QString attributes = QStringLiteral("v1/things/wy/attributes");
    QString commands = QStringLiteral("v1/things/wy/rpc");
    QString response = QStringLiteral("v1/things/wy/rpc/resp");

    bool operator==(const CloudConnectionTopics&) const = default;

    struct Changes {
        std::optional<QString> telemetry;
        std::optional<QString> attributes;
        std::optional<QString> commands;
        std::optional<QString> response;
    };
    [[nodiscard]] CloudConnectionTopics copyWith(const Changes& changes) const;

    [[nodiscard]] static CloudConnectionTopics fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct CloudConnectionRetryConfig {
    qint64 maxRetries = 3;
    CloudConnectionDuration initialDelay{1, 0};
    CloudConnectionDuration maxDelay{60, 0};
    double backoffMultiplier = 2.0;

    bool operator==(const CloudConnectionRetryConfig&) const = default;

    [[nodiscard]] static CloudConnectionRetryConfig fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct CloudConnectionProvisionConfig {
    QString provisionKey;
    QString provisionSecret;
    QString username = QStringLiteral("provision");
    QString password;
    bool isRegistered = false;

    bool operator==(const CloudConnectionProvisionConfig&) const = default;

    [[nodiscard]] static CloudConnectionProvisionConfig fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;  // key, secret and password masked
};

struct CloudConnectionConfig {
    QString platformConnect = QStringLiteral("Tarvelin");
    bool enabled = false;
    QString host;  // the new-platform broker unless read otherwise
    qint64 port = 1883;
    QString clientId;
    QString username;
    QString password;
    qint64 qos = 1;
    CloudConnectionDuration keepAlive;
    bool cleanSession = true;
    CloudConnectionTopics topics;
    std::optional<Json> tlsConfig;  // any object, carried unchanged
    CloudConnectionRetryConfig retryConfig;
    bool sslEnabled = false;
    QString payloadFormat = QStringLiteral("Json");
    std::optional<CloudConnectionProvisionConfig> provision;

    // tlsConfig compares deeply, maps whatever their key order.
    bool operator==(const CloudConnectionConfig& other) const;

    // What an edit may replace; TLS, retry policy and provisioning always carry over.
    struct Changes {
        std::optional<QString> platformConnect;
        std::optional<bool> enabled;
        std::optional<QString> host;
        std::optional<qint64> port;
        std::optional<QString> clientId;
        std::optional<QString> username;
        std::optional<QString> password;
        std::optional<qint64> qos;
        std::optional<CloudConnectionDuration> keepAlive;
        std::optional<bool> cleanSession;
        std::optional<CloudConnectionTopics> topics;
        std::optional<bool> sslEnabled;
        std::optional<QString> payloadFormat;
    };
    [[nodiscard]] CloudConnectionConfig copyWith(const Changes& changes) const;

    // The link every default gives together, with `defaultHost` as its broker.
    [[nodiscard]] static CloudConnectionConfig defaults(const QString& defaultHost);
    [[nodiscard]] static CloudConnectionConfig fromJson(const Json& json, const QString& defaultHost);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;  // password masked
};

[[nodiscard]] size_t qHash(const CloudConnectionDuration& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const CloudConnectionTopics& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const CloudConnectionRetryConfig& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const CloudConnectionProvisionConfig& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const CloudConnectionConfig& v, size_t seed = 0);

}  // namespace client
