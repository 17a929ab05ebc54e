#pragma once

// The version page. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace app {

class VersionInfo final : public client::PlaceholderPage {
    Q_OBJECT
public:
    explicit VersionInfo(QWidget* parent = nullptr) : client::PlaceholderPage(&l10n::AppL10n::versionInfo, parent) {}
};

}  // namespace app
