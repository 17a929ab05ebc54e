#pragma once

// One row of the saved-instrument table, as the discovery list and the home screen
// read it. Built only from a row; no field-wise equality and no way back to a row.

#include "model/wy_device_attribute.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace client {

struct Device final {
    QString deviceId;
    QString name;
    std::optional<QString> entityUuid;  // the instrument's entity id on the cloud platform
    std::optional<qint64> pinTime;      // ms since the epoch; absent when not pinned
    std::optional<QString> ipAddress;
    std::optional<qint64> port;
    qint64 lastSeenTime = 0;  // ms since the epoch
    qint64 createTime = 0;    // ms since the epoch
    std::optional<WyDeviceAttribute> attributes;
    std::optional<qint64> attributesUpdateTime;

    // Columns by name. device_id, name, last_seen_time and create_time are required;
    // a value of the wrong kind or an unreadable attributes text throws JsonError.
    [[nodiscard]] static Device fromMap(const QVariantMap& row);

    // "Device{deviceId: …, name: …, …}", for log lines.
    [[nodiscard]] QString toString() const;
};

}  // namespace client
