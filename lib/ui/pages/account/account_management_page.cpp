#include "ui/pages/account/account_management_page.h"

#include "ui/components/app_bar.h"

#include <QBoxLayout>

namespace client {

AccountManagementPage::AccountManagementPage(QWidget* parent)
    : PlaceholderPage(&l10n::AppL10n::accountManagement, parent)
{
    // The heading below already names the page.
    if (auto* column = qobject_cast<QBoxLayout*>(layout()))
        column->insertWidget(0, new AppBar({}, this));
}

}  // namespace client
