/*
 * Declares plain values, each with equality, JSON conversion, a text form and a hash.
 * DeviceTimeInfo is the shared part: it is the data of the reply that reads the clock and sits
 * inside the data of the reply that changes the zone. Response types are read and written, while
 * the two Params types are only written, since they travel towards the instrument.
 */
#pragma once

// The instrument's clock and the replies of the time and time-zone calls. Required
// members fail the conversion when missing or of another kind; required numbers may
// carry a fraction, which is cut.

#include "base/json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace client {

// One reading of the clock, stored as the reply states it. The members are not checked against
// each other or derived from one another.
struct DeviceTimeInfo {
    QString dateTime;
    qint64 timestamp = 0;
    qint64 timestampMillis = 0;  // ms since the epoch
    // None and an empty text are different values, both for equality and for the hash.
    std::optional<QString> timezone;
    qint64 timezoneOffsetSeconds = 0;
    QString timezoneOffset;

    // Compares every member, so two readings of the same instant differ if, say, only their
    // dateTime texts are written differently.
    bool operator==(const DeviceTimeInfo&) const = default;

    [[nodiscard]] static DeviceTimeInfo fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct GetSysTimeResponse {
    // Kept as text and not judged here: any code converts as long as the members have the right
    // kinds.
    QString code;
    QString msg;
    DeviceTimeInfo data;

    bool operator==(const GetSysTimeResponse&) const = default;

    [[nodiscard]] static GetSysTimeResponse fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct SetSysTimeParams {
    QString dateTime;  // ms since the epoch as decimal digits

    bool operator==(const SetSysTimeParams&) const = default;
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// The one response here whose data has no type of its own, which is why its equality cannot simply
// be defaulted like the rest.
struct SetSysTimeResponse {
    QString code;
    QString msg;
    Json data;  // unconverted, may be null

    bool operator==(const SetSysTimeResponse& other) const;  // data compared in depth

    [[nodiscard]] static SetSysTimeResponse fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct SetTimeZoneParams {
    // Passed on as given; toJson does not check it against the list of available zones.
    QString timezone;

    bool operator==(const SetTimeZoneParams&) const = default;
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct SetTimeZoneData {
    QString timezone;
    DeviceTimeInfo deviceTime;  // the clock after the change

    bool operator==(const SetTimeZoneData&) const = default;

    [[nodiscard]] static SetTimeZoneData fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct SetTimeZoneResponse {
    QString code;
    QString msg;
    SetTimeZoneData data;

    bool operator==(const SetTimeZoneResponse&) const = default;

    [[nodiscard]] static SetTimeZoneResponse fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct GetAvailableTimezonesData {
    // Keeps the order of the reply and any duplicates. Equality compares in that order too.
    QList<QString> timezones;

    bool operator==(const GetAvailableTimezonesData&) const = default;

    [[nodiscard]] static GetAvailableTimezonesData fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct GetAvailableTimezonesResponse {
    QString code;
    QString msg;
    GetAvailableTimezonesData data;

    bool operator==(const GetAvailableTimezonesResponse&) const = default;

    [[nodiscard]] static GetAvailableTimezonesResponse fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// These overloads share the namespace of their types, so QHash and QSet find them by
// argument-dependent lookup. A member added to a struct joins a defaulted equality by itself but
// not the hash, which must be extended by hand to tell such values apart.
[[nodiscard]] size_t qHash(const DeviceTimeInfo& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const GetSysTimeResponse& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const SetSysTimeParams& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const SetSysTimeResponse& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const SetTimeZoneParams& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const SetTimeZoneData& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const SetTimeZoneResponse& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const GetAvailableTimezonesData& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const GetAvailableTimezonesResponse& v, size_t seed = 0);

}  // namespace client
