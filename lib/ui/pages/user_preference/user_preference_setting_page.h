#pragma once

// The editor of the logged-in user's preference keys. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "ui/components/placeholder_page.h"

namespace client {

class UserPreferenceSettingPage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit UserPreferenceSettingPage(QWidget* parent = nullptr) : PlaceholderPage(&l10n::AppL10n::userPreferenceKeys, parent) {}
};

}  // namespace client
