#pragma once

// How a log level looks in the viewer: its tag's label and colour, by the level's
// position in LogLevel (neutral, primary, success, warning, danger).

#include "base/log.h"

#include <QColor>

namespace client {

struct LogLevelStyle {
    QString label;
    QColor ink;         // text and outline of the tag
    QColor background;  // fill of a selected tag
};

[[nodiscard]] LogLevelStyle logLevelStyle(LogLevel level);

inline constexpr LogLevel kLogLevels[] = {LogLevel::trace, LogLevel::debug, LogLevel::info, LogLevel::warn,
                                          LogLevel::error};

}  // namespace client
