/*
 * Gives each log level one ink colour and derives the tag's fill from it, so text, outline and
 * fill share a hue; only debug follows the active theme.
 */
#include "ui/pages/app_log/log_level_style.h"

#include "ui/theme/theme_applier.h"

namespace client {
namespace {

QColor lighter(const QColor& ink)
{
    QColor fill = ink;
    // Alpha 28 of 255 is about 11 percent, so what lies behind shows through.
    fill.setAlpha(28);
    return fill;
}

}  // namespace

LogLevelStyle logLevelStyle(LogLevel level)
{
    QColor ink;
    switch (level) {
    case LogLevel::trace:
        ink = QColor(0x4E, 0x59, 0x69);
        break;
    case LogLevel::debug:
        // A fixed blue stands in while the theme has no valid primary.
        ink = app::activeTheme().primary.isValid() ? app::activeTheme().primary : QColor(0x16, 0x5D, 0xFF);
        break;
    case LogLevel::info:
        ink = QColor(0x00, 0xB4, 0x2A);
        break;
    case LogLevel::warn:
        ink = QColor(0xFF, 0x7D, 0x00);
        break;
    case LogLevel::error:
        ink = QColor(0xF5, 0x3F, 0x3F);
        break;
    }
    return LogLevelStyle{logLevelLabel(level), ink, lighter(ink)};
}

}  // namespace client
