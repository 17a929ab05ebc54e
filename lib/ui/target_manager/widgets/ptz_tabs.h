#pragma once

// The tabs the pan/tilt managers share: PTZ control, targets, and calibration while
// the app is in advanced mode.

#include <QPointer>

class QString;
class QTabBar;
class QVBoxLayout;
class QWidget;

namespace client {

class FactoryTab;
struct DeviceScope;

struct PtzTabArea {
    QWidget* area;
    QTabBar* tabs;
    QVBoxLayout* content;  // where the tabs' content goes, under the bar
};

// The area under the operate bar: the tab bar, named `tabsName`, over the content.
[[nodiscard]] PtzTabArea buildPtzTabArea(QWidget* parent, const QString& tabsName);

// Refills `tabs` and makes `current` the current one.
void fillPtzTabs(QTabBar* tabs, bool advanced, int current);

// Shows the content of tab `shown` in `area`: the PTZ or the targets tab, or the
// calibration tab, built into `content` when first shown and deleted when another is
// (it counts as shown while it exists).
void showPtzTabContent(int shown, QWidget* ptzTab, QWidget* targetsTab, QPointer<FactoryTab>& factoryTab,
                       const DeviceScope& scope, QWidget* area, QVBoxLayout* content);

}  // namespace client
