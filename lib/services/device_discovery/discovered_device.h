#pragma once

// What every discovery source reports and what the saved list is published as: one
// instrument, by its device id, with what the source knew of it.

#include "base/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace client {

struct DiscoveredDevice {
    explicit DiscoveredDevice(QString id, QDateTime discoveredAt = Clock::system().now())
        : id(std::move(id)), discoveredAt(std::move(discoveredAt))
    {
    }

    std::optional<QString> name;
    QString id;  // the instrument's serial; the saved table's key
    std::optional<QString> ipAddress;
    std::optional<int> port;
    std::optional<QString> model;
    std::optional<QString> entityUuid;  // its device entity on the cloud platform
    std::optional<qint64> pinTime;      // ms since the epoch; absent when not pinned
    QDateTime discoveredAt;             // the record's creation, or the saved row's

    bool operator==(const DiscoveredDevice&) const = default;

    // "DiscoveredDevice(name: …, id: …, …)", for log lines.
    [[nodiscard]] QString toString() const;
};

// Whether an id read from the network may become a record's id: at most
// kMaxDeviceIdLength characters, none of them a control or format character, a line
// or paragraph separator, or the replacement character that stands for bytes that
// were not UTF-8. Empty and blank ids pass (the merge skips them).
inline constexpr qsizetype kMaxDeviceIdLength = 128;
[[nodiscard]] bool isAcceptableDeviceId(const QString& id);

}  // namespace client
