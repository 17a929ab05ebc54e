/*
 * Gives each main tab its path and label, and picks the tabs to show for the login state. Each tab
 * path is a single segment, so it can be compared directly with what activePath() returns.
 */
#include "ui/shell/app_tab.h"

#include "base/l10n/gen/app_l10n.h"

#include <QRegularExpression>

namespace shell {

QString appTabPath(AppTab tab)
{
    switch (tab) {
    case AppTab::projectList:
        return QStringLiteral("/project_list");
    case AppTab::wyHome:
        return QStringLiteral("/wy_home");
    case AppTab::dataCenter:
        return QStringLiteral("/data_center");
    case AppTab::mine:
        return QStringLiteral("/account");
    }
    return {};
}

// The text is looked up at each call, so a caller that keeps it must ask again after a language
// change.
QString appTabLabel(AppTab tab)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    switch (tab) {
    case AppTab::projectList:
        return t.tabProjectList();
    case AppTab::wyHome:
        return t.tabDeviceHome();
    case AppTab::dataCenter:
        return t.tabDataCenter();
    case AppTab::mine:
        return t.tabOther();
    }
    return {};
}

std::vector<AppTab> deskTabs(bool loggedIn)
{
    if (loggedIn)
        return {AppTab::projectList, AppTab::wyHome, AppTab::dataCenter, AppTab::mine};
    return {AppTab::wyHome, AppTab::dataCenter, AppTab::mine};
}

QString activePath(const QString& location)
{
    // The match ends at the first character outside \w: "/data_center/x" gives "/data_center",
    // "/a-b" gives "/a", and a location without a match gives an empty string.
    static const QRegularExpression pattern(QStringLiteral("/\\w+"));
    return pattern.match(location).captured(0);
}

}  // namespace shell
