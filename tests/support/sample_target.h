#pragma once

// The target screen tests place: camera 0, the canvas box (100, 100)-(200, 200),
// 12.5 m away, on the cruise place given.

#include "model/target.h"

#include <optional>

namespace support {

inline client::Target target(const QString& id, std::optional<qint64> path = std::nullopt,
                             std::optional<qint64> point = std::nullopt)
{
    client::Target t = client::Target::create(QStringLiteral("t") + id, client::DisplayRect{100, 100, 200, 200}, id);
    t.actualMeasureDistance = 12.5;
    t.cruisingPath = path;
    t.cruisingPoint = point;
    return t;
}

}  // namespace support
