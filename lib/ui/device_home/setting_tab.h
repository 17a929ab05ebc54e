#pragma once

// The Settings tab of an instrument's home screen: a status header that unfolds the
// information card, and a grid of entries that open the settings and measurement
// panels and sub-pages or run restart and shutdown. The entries are chosen again at
// every change of the instrument state, the login or the advanced mode. Asks the
// instrument for fresh attributes when created.

#include "ui/device_home/device_home_registry.h"
#include "ui/device_home/device_scope.h"
#include "view_models/setting_options.h"

#include <QWidget>

class QGridLayout;
class QLabel;
class QToolButton;

namespace client {

class DeviceInfo;
class PopupWrap;

class SettingTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTileWidth = 120;
    static constexpr int kTileHeight = 100;
    static constexpr int kDefaultShutdownMinutes = 20;

    SettingTab(DeviceScope scope, OnNavigate onNavigate, QWidget* parent = nullptr);

    [[nodiscard]] QList<SettingEntry> entries() const { return _entries; }
    // The tile of an entry; null when it is not shown.
    [[nodiscard]] QToolButton* tile(SettingEntry entry) const;
    [[nodiscard]] QString headerText() const;
    [[nodiscard]] bool isUnfolded() const { return _unfolded; }
    // Null while folded.
    [[nodiscard]] DeviceInfo* deviceInfo() const { return _info; }
    void toggleHeader();

    // What a tap on the entry does.
    void activate(SettingEntry entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _refresh();
    void _rebuildGrid();
    [[nodiscard]] SettingConditions _conditions() const;
    // Refuses with the link toast while the instrument state holds no attributes.
    [[nodiscard]] bool _needsAttributes();
    void _restart();
    void _close();

    DeviceScope _scope;
    OnNavigate _onNavigate;
    bool _unfolded = false;
    QList<SettingEntry> _entries;
    QWidget* _header;
    QLabel* _dot;
    QLabel* _headerText;
    QLabel* _chevron;
    DeviceInfo* _info = nullptr;
    QWidget* _infoHolder;
    QWidget* _grid;
    QGridLayout* _gridLayout;
    QMap<SettingEntry, QToolButton*> _tiles;
};

}  // namespace client
