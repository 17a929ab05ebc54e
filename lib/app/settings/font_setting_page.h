#pragma once

// The font page. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace app {

class FontSettingPage final : public client::PlaceholderPage {
    Q_OBJECT
public:
    explicit FontSettingPage(QWidget* parent = nullptr) : client::PlaceholderPage(&l10n::AppL10n::fontSetting, parent) {}
};

}  // namespace app
