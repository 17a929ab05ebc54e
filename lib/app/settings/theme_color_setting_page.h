#pragma once

// The theme colour page. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace app {

class ThemeColorSettingPage final : public client::PlaceholderPage {
    Q_OBJECT
public:
    explicit ThemeColorSettingPage(QWidget* parent = nullptr) : client::PlaceholderPage(&l10n::AppL10n::themeColorSetting, parent) {}
};

}  // namespace app
