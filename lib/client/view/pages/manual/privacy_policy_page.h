#pragma once

// The privacy policy. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace client {

class PrivacyPolicyPage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit PrivacyPolicyPage(QWidget* parent = nullptr) : PlaceholderPage(&l10n::AppL10n::privacyPolicy, parent) {}
};

}  // namespace client
