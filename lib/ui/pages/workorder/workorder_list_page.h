#pragma once

// The work-order list screen. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "ui/components/placeholder_page.h"

namespace client {

class WorkorderListPage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit WorkorderListPage(QWidget* parent = nullptr) : PlaceholderPage(&l10n::AppL10n::workOrders, parent) {}
};

}  // namespace client
