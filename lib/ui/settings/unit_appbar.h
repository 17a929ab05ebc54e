#pragma once

// The plain app bar of the theme colour page: the title at 16 logical pixels,
// centred on the theme's canvas (black on white in the light theme).

#include "ui/components/app_bar.h"

namespace app {

[[nodiscard]] client::AppBar* newUnitAppbar(const QString& title, QWidget* parent);

}  // namespace app
