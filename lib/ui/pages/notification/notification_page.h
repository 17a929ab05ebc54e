#pragma once

// The user's message inbox. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "ui/components/placeholder_page.h"

namespace client {

class NotificationPage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit NotificationPage(QWidget* parent = nullptr) : PlaceholderPage(&l10n::AppL10n::messageCenter, parent) {}
};

}  // namespace client
