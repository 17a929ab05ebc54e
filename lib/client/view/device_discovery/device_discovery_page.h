#pragma once

// The instrument list screen. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace client {

class DeviceDiscoveryPage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit DeviceDiscoveryPage(QWidget* parent = nullptr) : PlaceholderPage(&l10n::AppL10n::devicesDiscover, parent) {}
};

}  // namespace client
