#pragma once

// One tile of the settings grid: the entry's icon above its label (centred, at most
// two lines, cut with an ellipsis).

#include "view_models/setting_options.h"

class QToolButton;
class QWidget;

namespace client {

[[nodiscard]] QToolButton* settingTile(SettingEntry entry, QWidget* parent);

}  // namespace client
