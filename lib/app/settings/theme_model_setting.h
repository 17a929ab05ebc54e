#pragma once

// The theme mode page. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace app {

class ThemeModelSetting final : public client::PlaceholderPage {
    Q_OBJECT
public:
    explicit ThemeModelSetting(QWidget* parent = nullptr) : client::PlaceholderPage(&l10n::AppL10n::darkMode, parent) {}
};

}  // namespace app
