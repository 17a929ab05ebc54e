#pragma once

// The data-file browser; without a sub-folder it lists the save folder itself. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

#include <optional>

namespace client {

class DataCenterPage final : public PlaceholderPage {
    Q_OBJECT
public:
    DataCenterPage(bool showBack, std::optional<QString> subFolderId, QWidget* parent = nullptr)
        : PlaceholderPage(&l10n::AppL10n::dataCenter, parent), _showBack(showBack), _subFolderId(std::move(subFolderId))
    {
    }

    [[nodiscard]] bool showBack() const { return _showBack; }
    [[nodiscard]] const std::optional<QString>& subFolderId() const { return _subFolderId; }

private:
    bool _showBack;
    std::optional<QString> _subFolderId;
};

}  // namespace client
