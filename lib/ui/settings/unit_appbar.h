#pragma once

// The plain app bar of the theme colour page: the title in black at 16 logical
// pixels, centred on white, with a black back button, whatever the theme.

#include "ui/components/app_bar.h"

namespace app {

[[nodiscard]] client::AppBar* newUnitAppbar(const QString& title, QWidget* parent);

}  // namespace app
