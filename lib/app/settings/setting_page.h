#pragma once

// The settings page. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace app {

class SettingPage final : public client::PlaceholderPage {
    Q_OBJECT
public:
    explicit SettingPage(QWidget* parent = nullptr) : client::PlaceholderPage(&l10n::AppL10n::settings, parent) {}
};

}  // namespace app
