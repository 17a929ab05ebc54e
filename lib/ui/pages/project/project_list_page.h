#pragma once

// The project list screen. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "ui/components/placeholder_page.h"

namespace client {

class ProjectListPage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ProjectListPage(QWidget* parent = nullptr) : PlaceholderPage(&l10n::AppL10n::myProjects, parent) {}
};

}  // namespace client
