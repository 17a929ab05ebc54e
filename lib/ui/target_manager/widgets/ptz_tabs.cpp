/*
 * Builds the tab bar with its content column, refills the bar, and switches what lies under it.
 * The PTZ and targets widgets are only hidden and shown, so they keep their contents, while the
 * calibration tab lives only as long as it is shown.
 */
#include "ui/target_manager/widgets/ptz_tabs.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/device_home/device_scope.h"
#include "ui/target_manager/ptz/ptz_rules.h"
#include "state/web_socket_bloc.h"
#include "ui/target_manager/widgets/factory_tab.h"

#include <QTabBar>
#include <QVBoxLayout>

namespace client {

PtzTabArea buildPtzTabArea(QWidget* parent, const QString& tabsName)
{
    auto* area = new QWidget(parent);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabBar(area);
    tabs->setObjectName(tabsName);
    tabs->setExpanding(true);
    column->addWidget(tabs);
    auto* content = new QVBoxLayout;
    column->addLayout(content, 1);
    return {area, tabs, content};
}

void fillPtzTabs(QTabBar* tabs, bool advanced, int current)
{
    const auto& t = l10n::AppL10n::of();
    // Removing and adding tabs moves the bar's current index, so a slot on currentChanged sees
    // passing values unless signals are blocked.
    while (tabs->count() > 0)
        tabs->removeTab(0);
    tabs->addTab(t.m7mPtzControl());
    tabs->addTab(t.m7mTargets());
    // Added last, so the first two tabs keep indexes 0 and 1 in either mode.
    if (advanced)
        tabs->addTab(t.m7mCalibration());
    tabs->setCurrentIndex(current);
}

void showPtzTabContent(int shown, QWidget* ptzTab, QWidget* targetsTab, QPointer<FactoryTab>& factoryTab,
                       const DeviceScope& scope, QWidget* area, QVBoxLayout* content)
{
    ptzTab->setVisible(shown == ptz::kPtzTab);
    targetsTab->setVisible(shown == ptz::kTargetsTab);
    if (shown == ptz::kCalibrationTab) {
        if (!factoryTab) {
            factoryTab = new FactoryTab(scope.services, scope.device, scope.connection.messageStream(), area);
            content->addWidget(factoryTab);
        }
        factoryTab->show();
    } else if (factoryTab) {
        // The guarded pointer clears itself on deletion, so the next showing builds a new tab.
        delete factoryTab.data();
    }
}

}  // namespace client
