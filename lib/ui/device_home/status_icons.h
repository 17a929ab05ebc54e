#pragma once

// The pictures of the status displays of an open instrument (status, 4G level,
// live connection, cloud link), painted as simple line icons in one colour, and the
// shades of the status palette.

#include "view_models/connection_status.h"
#include "view_models/device_status_view_model.h"

#include <QColor>
#include <QIcon>

namespace client {

[[nodiscard]] QColor statusColor(StatusColor color);

[[nodiscard]] QIcon statusIcon(StatusIcon icon, const QColor& ink, int side = 18);
[[nodiscard]] QIcon signalIcon(SignalIcon icon, const QColor& ink, int side = 18);
[[nodiscard]] QIcon connectionIcon(ConnectionIcon icon, const QColor& ink, int side = 18);
[[nodiscard]] QIcon cloudIcon(CloudIcon icon, const QColor& ink, int side = 18);

// The small actions of the information card.
enum class CardAction { edit, qrCode, copy };
[[nodiscard]] QIcon cardActionIcon(CardAction action, const QColor& ink, int side = 16);

}  // namespace client
