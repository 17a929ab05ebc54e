#pragma once

// The terms of service. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace client {

class TermOfServicePage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit TermOfServicePage(QWidget* parent = nullptr) : PlaceholderPage(&l10n::AppL10n::termsOfService, parent) {}
};

}  // namespace client
