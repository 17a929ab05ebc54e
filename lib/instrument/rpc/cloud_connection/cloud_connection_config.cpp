/*
 * Reads one cloud link from JSON, writes it back, and gives it edited copies, equality, hashes and
 * a text form. Reading starts from the in-class defaults and overwrites them member by member,
 * handing nested objects to their own fromJson, so a sparse object still yields a complete link.
 * toJson nests the same way and writes the real credentials, while toString puts a mask in place
 * of the passwords and the provisioning key and secret. Equality and hashing of the whole link are
 * spelled out by hand, since tlsConfig is raw JSON that needs a deep comparison, and the two must
 * cover the same fields.
 */
#include "instrument/rpc/cloud_connection/cloud_connection_config.h"

#include "base/text_form.h"

namespace client {
namespace {

// Has a fixed length and is shown even for an empty field, so the text does not reveal whether a
// password is set. toJson must not use it, or the mask itself would be written out as the
// credential.
constexpr auto kMasked = "***";

}  // namespace

CloudConnectionDuration CloudConnectionDuration::fromJson(const Json& json)
{
    json::expectObject(json, "duration");
    // The fallbacks repeat the in-class defaults, so the two places have to change together. The
    // braces fill secs and nanos by position, and both are qint64, so a swap would still compile.
    return {json::readWholeOr(json, "secs", 60), json::readWholeOr(json, "nanos", 0)};
}

Json CloudConnectionDuration::toJson() const
{
    Json j = Json::object();
    j["secs"] = secs;
    j["nanos"] = nanos;
    return j;
}

QString CloudConnectionDuration::toString() const
{
    return TextForm(QStringLiteral("CloudConnectionDuration")).add("secs", secs).add("nanos", nanos).text();
}

CloudConnectionTopics CloudConnectionTopics::fromJson(const Json& json)
{
    json::expectObject(json, "topics");
    // Each read passes the current value as its fallback: {"commands": "a/b"} changes commands and
    // leaves the other three topics at their defaults.
    CloudConnectionTopics t;
    t.telemetry = json::readOr<QString>(json, "telemetry", t.telemetry);
    t.attributes = json::readOr<QString>(json, "attributes", t.attributes);
    t.commands = json::readOr<QString>(json, "commands", t.commands);
    t.response = json::readOr<QString>(json, "response", t.response);
    return t;
}

CloudConnectionTopics CloudConnectionTopics::copyWith(const Changes& c) const
{
    // An unset optional keeps the current topic, while one that holds an empty string replaces it.
    // The fields are filled by position and all four are QString, so a swapped pair would compile
    // and cross two topics.
    return {c.telemetry.value_or(telemetry), c.attributes.value_or(attributes), c.commands.value_or(commands),
            c.response.value_or(response)};
}

Json CloudConnectionTopics::toJson() const
{
    Json j = Json::object();
    j["telemetry"] = str(telemetry);
    j["attributes"] = str(attributes);
    j["commands"] = str(commands);
    j["response"] = str(response);
    return j;
}

QString CloudConnectionTopics::toString() const
{
    return TextForm(QStringLiteral("CloudConnectionTopics"))
        .add("telemetry", telemetry)
        .add("attributes", attributes)
        .add("commands", commands)
        .add("response", response)
        .text();
}

CloudConnectionRetryConfig CloudConnectionRetryConfig::fromJson(const Json& json)
{
    json::expectObject(json, "retry config");
    CloudConnectionRetryConfig r;
    r.maxRetries = json::readWholeOr(json, "max_retries", r.maxRetries);
    // Without the object the delay stays at 1 s. An object that is present is read on its own, and
    // its missing members take the duration's defaults, not this field's: {"nanos": 500} gives 60
    // s and 500 ns.
    if (const Json* d = json::readObjectOpt(json, "initial_delay"))
        r.initialDelay = CloudConnectionDuration::fromJson(*d);
    if (const Json* d = json::readObjectOpt(json, "max_delay"))
        r.maxDelay = CloudConnectionDuration::fromJson(*d);
    r.backoffMultiplier = json::readOr<double>(json, "backoff_multiplier", r.backoffMultiplier);
    return r;
}

Json CloudConnectionRetryConfig::toJson() const
{
    Json j = Json::object();
    j["max_retries"] = maxRetries;
    j["initial_delay"] = initialDelay.toJson();
    j["max_delay"] = maxDelay.toJson();
    j["backoff_multiplier"] = backoffMultiplier;
    return j;
}

QString CloudConnectionRetryConfig::toString() const
{
    return TextForm(QStringLiteral("CloudConnectionRetryConfig"))
        .add("maxRetries", maxRetries)
        .add("initialDelay", initialDelay.toString())
        .add("maxDelay", maxDelay.toString())
        .add("backoffMultiplier", backoffMultiplier)
        .text();
}

CloudConnectionProvisionConfig CloudConnectionProvisionConfig::fromJson(const Json& json)
{
    json::expectObject(json, "provision");
    // An empty object still gives a provisioning value, with username "provision" and isRegistered
    // false. That differs from a link whose provision member is absent, which holds no value at
    // all.
    CloudConnectionProvisionConfig p;
    p.provisionKey = json::readOr<QString>(json, "provision_key", p.provisionKey);
    p.provisionSecret = json::readOr<QString>(json, "provision_secret", p.provisionSecret);
    p.username = json::readOr<QString>(json, "username", p.username);
    p.password = json::readOr<QString>(json, "password", p.password);
    p.isRegistered = json::readOr<bool>(json, "is_registered", p.isRegistered);
    return p;
}

Json CloudConnectionProvisionConfig::toJson() const
{
    Json j = Json::object();
    // Key, secret and password are written unmasked, so that reading the object back gives the
    // same credentials.
    j["provision_key"] = str(provisionKey);
    j["provision_secret"] = str(provisionSecret);
    j["username"] = str(username);
    j["password"] = str(password);
    j["is_registered"] = isRegistered;
    return j;
}

QString CloudConnectionProvisionConfig::toString() const
{
    return TextForm(QStringLiteral("CloudConnectionProvisionConfig"))
        .add("provisionKey", kMasked)
        .add("provisionSecret", kMasked)
        .add("username", username)
        .add("password", kMasked)
        .add("isRegistered", isRegistered)
        .text();
}

bool CloudConnectionConfig::operator==(const CloudConnectionConfig& o) const
{
    // Presence is compared first, so the right-hand dereference is reached only when both sides
    // hold a value. Two links without a TLS object count as equal here; one with and one without
    // do not.
    const bool tlsEqual = tlsConfig.has_value() == o.tlsConfig.has_value()
        && (!tlsConfig || json::deepEqual(*tlsConfig, *o.tlsConfig));
    // A field added to the struct has to be added here and in qHash below. If it were only in the
    // hash, links that compare equal could hash differently and hashed containers would miss them.
    return tlsEqual && platformConnect == o.platformConnect && enabled == o.enabled && host == o.host
        && port == o.port && clientId == o.clientId && username == o.username && password == o.password
        && qos == o.qos && keepAlive == o.keepAlive && cleanSession == o.cleanSession && topics == o.topics
        && retryConfig == o.retryConfig && sslEnabled == o.sslEnabled && payloadFormat == o.payloadFormat
        && provision == o.provision;
}

CloudConnectionConfig CloudConnectionConfig::copyWith(const Changes& c) const
{
    // Starting from a full copy is what carries over tlsConfig, retryConfig and provision, which
    // Changes does not list. For the rest, an unset optional keeps the old value, so a password is
    // cleared by passing an empty string, not by leaving it unset.
    CloudConnectionConfig out = *this;
    out.platformConnect = c.platformConnect.value_or(platformConnect);
    out.enabled = c.enabled.value_or(enabled);
    out.host = c.host.value_or(host);
    out.port = c.port.value_or(port);
    out.clientId = c.clientId.value_or(clientId);
    out.username = c.username.value_or(username);
    out.password = c.password.value_or(password);
    out.qos = c.qos.value_or(qos);
    out.keepAlive = c.keepAlive.value_or(keepAlive);
    out.cleanSession = c.cleanSession.value_or(cleanSession);
    out.topics = c.topics.value_or(topics);
    out.sslEnabled = c.sslEnabled.value_or(sslEnabled);
    out.payloadFormat = c.payloadFormat.value_or(payloadFormat);
    return out;
}

CloudConnectionConfig CloudConnectionConfig::defaults(const QString& defaultHost)
{
    CloudConnectionConfig c;
    // The broker is supplied by the caller because host has no in-class default; the other fields
    // keep theirs, such as port 1883 and qos 1.
    c.host = defaultHost;
    return c;
}

CloudConnectionConfig CloudConnectionConfig::fromJson(const Json& json, const QString& defaultHost)
{
    json::expectObject(json, "cloud link");
    // The default link doubles as the source of fallbacks, so the reads below need it filled
    // first: without a "host" member the link gets defaultHost.
    CloudConnectionConfig c = defaults(defaultHost);
    c.platformConnect = json::readOr<QString>(json, "platform_connect", c.platformConnect);
    c.enabled = json::readOr<bool>(json, "enabled", c.enabled);
    c.host = json::readOr<QString>(json, "host", c.host);
    c.port = json::readWholeOr(json, "port", c.port);
    c.clientId = json::readOr<QString>(json, "client_id", c.clientId);
    c.username = json::readOr<QString>(json, "username", c.username);
    c.password = json::readOr<QString>(json, "password", c.password);
    c.qos = json::readWholeOr(json, "qos", c.qos);
    // A nested member that is missing leaves the default object in place; one that is present
    // replaces it as a whole.
    if (const Json* d = json::readObjectOpt(json, "keep_alive"))
        c.keepAlive = CloudConnectionDuration::fromJson(*d);
    c.cleanSession = json::readOr<bool>(json, "clean_session", c.cleanSession);
    if (const Json* t = json::readObjectOpt(json, "topics"))
        c.topics = CloudConnectionTopics::fromJson(*t);
    // Stored as a copy, so the link does not depend on the lifetime of the JSON it was read from.
    // The members inside are not interpreted.
    if (const Json* tls = json::readObjectOpt(json, "tls_config"))
        c.tlsConfig = *tls;
    if (const Json* r = json::readObjectOpt(json, "retry_config"))
        c.retryConfig = CloudConnectionRetryConfig::fromJson(*r);
    c.sslEnabled = json::readOr<bool>(json, "ssl_enabled", c.sslEnabled);
    c.payloadFormat = json::readOr<QString>(json, "payload_format", c.payloadFormat);
    // Stays unset when the member is missing, unlike topics or retry_config, which then hold their
    // defaults.
    if (const Json* p = json::readObjectOpt(json, "provision"))
        c.provision = CloudConnectionProvisionConfig::fromJson(*p);
    return c;
}

Json CloudConnectionConfig::toJson() const
{
    Json j = Json::object();
    j["platform_connect"] = str(platformConnect);
    j["enabled"] = enabled;
    j["host"] = str(host);
    j["port"] = port;
    j["client_id"] = str(clientId);
    j["username"] = str(username);
    j["password"] = str(password);
    j["qos"] = qos;
    j["keep_alive"] = keepAlive.toJson();
    j["clean_session"] = cleanSession;
    j["topics"] = topics.toJson();
    // An unset value is written as null, not left out, and fromJson reads null back as unset. The
    // same goes for provision below.
    j["tls_config"] = tlsConfig ? *tlsConfig : Json();
    j["retry_config"] = retryConfig.toJson();
    j["ssl_enabled"] = sslEnabled;
    j["payload_format"] = str(payloadFormat);
    j["provision"] = provision ? provision->toJson() : Json();
    return j;
}

QString CloudConnectionConfig::toString() const
{
    // The labels are the field names, not the JSON keys, so this text cannot be fed back to
    // fromJson. Nested parts use their own toString, which keeps the provisioning mask in force
    // here too.
    return TextForm(QStringLiteral("CloudConnectionConfig"))
        .add("platformConnect", platformConnect)
        .add("enabled", enabled)
        .add("host", host)
        .add("port", port)
        .add("clientId", clientId)
        .add("username", username)
        .add("password", kMasked)
        .add("qos", qos)
        .add("keepAlive", keepAlive.toString())
        .add("cleanSession", cleanSession)
        .add("topics", topics.toString())
        .add("tlsConfig", tlsConfig ? valueText(*tlsConfig) : QStringLiteral("null"))
        .add("retryConfig", retryConfig.toString())
        .add("sslEnabled", sslEnabled)
        .add("payloadFormat", payloadFormat)
        .add("provision", provision ? provision->toString() : QStringLiteral("null"))
        .text();
}

size_t qHash(const CloudConnectionDuration& v, size_t seed)
{
    return qHashMulti(seed, v.secs, v.nanos);
}

size_t qHash(const CloudConnectionTopics& v, size_t seed)
{
    return qHashMulti(seed, v.telemetry, v.attributes, v.commands, v.response);
}

size_t qHash(const CloudConnectionRetryConfig& v, size_t seed)
{
    // The two delays are hashed through the CloudConnectionDuration overload above.
    return qHashMulti(seed, v.maxRetries, v.initialDelay, v.maxDelay, v.backoffMultiplier);
}

size_t qHash(const CloudConnectionProvisionConfig& v, size_t seed)
{
    return qHashMulti(seed, v.provisionKey, v.provisionSecret, v.username, v.password, v.isRegistered);
}

size_t qHash(const CloudConnectionConfig& v, size_t seed)
{
    // Equality ignores key order in the TLS object, so its hash must ignore it too; hashing the
    // serialized text would not do. An unset value counts as 0. Should a present one also hash to
    // 0, that is merely a collision, which operator== settles.
    const size_t tls = v.tlsConfig ? json::deepHash(*v.tlsConfig, 1) : 0;
    const size_t provision = v.provision ? qHash(*v.provision, 1) : 0;
    return qHashMulti(seed, v.platformConnect, v.enabled, v.host, v.port, v.clientId, v.username, v.password, v.qos,
                      v.keepAlive, v.cleanSession, v.topics, tls, v.retryConfig, v.sslEnabled, v.payloadFormat,
                      provision);
}

}  // namespace client
