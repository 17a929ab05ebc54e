#pragma once

// "Cloud Config": the pop-up in which the user reads, edits and saves the open
// instrument's two MQTT cloud links and sees whether each is connected. Outside
// advanced mode only link 2 shows, as a standard MQTT link. It reads once per
// opening, polls the link state every 10 s while open, and saves on "Save" only; the
// indicator in its header tells the outcome, no toast.
//
//   showCloudConnectionSettingPopup(anchor, device, services);

#include "ui/components/popup_wrap.h"

#include <QWidget>

#include <array>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace client {

class AdvancedOptionsSection;
class AppServices;
class CloudConnectionForm;
class ConnectionFieldsSection;
class ExpansionMemory;
class TarvelinConnectionFields;
class TopicsSection;
class WyDeviceBloc;

// One link's card: header with its switch, and while enabled the state badge, the
// platform choice (advanced mode) and the sections.
class CloudLinkCard final : public QFrame {
    Q_OBJECT
public:
    CloudLinkCard(CloudConnectionForm& form, int index, ExpansionMemory& memory, QWidget* parent = nullptr);

    // Redraws from the form; the sections are made anew when the link is switched or
    // its platform changes.
    void refresh();

    [[nodiscard]] QLabel* title() const { return _title; }
    [[nodiscard]] QCheckBox* enabledSwitch() const { return _enabled; }
    [[nodiscard]] QLabel* badge() const { return _badge; }  // null while disabled
    [[nodiscard]] QComboBox* platformChoice() const { return _platform; }  // null outside advanced mode or disabled
    [[nodiscard]] TarvelinConnectionFields* tarvelin() const { return _tarvelin; }
    [[nodiscard]] ConnectionFieldsSection* connectionFields() const { return _fields; }
    [[nodiscard]] AdvancedOptionsSection* advancedOptions() const { return _options; }
    [[nodiscard]] TopicsSection* topics() const { return _topics; }

private:
    void _rebuild();

    CloudConnectionForm& _form;
    int _index;
    ExpansionMemory& _memory;
    QWidget* _header = nullptr;
    QLabel* _icon = nullptr;
    QLabel* _title = nullptr;
    QCheckBox* _enabled = nullptr;
    QWidget* _body = nullptr;
    QString _shape;  // enabled and platform the body was made for
    QLabel* _badge = nullptr;
    QComboBox* _platform = nullptr;
    TarvelinConnectionFields* _tarvelin = nullptr;
    ConnectionFieldsSection* _fields = nullptr;
    AdvancedOptionsSection* _options = nullptr;
    TopicsSection* _topics = nullptr;
};

class CloudConnectionSettings final : public QWidget {
    Q_OBJECT
public:
    // Starts the one load at once. `memory` keeps the sections' open cards.
    CloudConnectionSettings(AppServices& services, bool advanced, ExpansionMemory& memory, QWidget* parent = nullptr);

    [[nodiscard]] CloudConnectionForm& form() const { return *_form; }
    [[nodiscard]] QLabel* indicator() const { return _indicatorText; }
    [[nodiscard]] QLabel* loadNote() const { return _loadNote; }
    [[nodiscard]] QWidget* loadingView() const { return _loadingView; }
    [[nodiscard]] QPushButton* saveButton() const { return _save; }
    // Null for link 1 outside advanced mode.
    [[nodiscard]] CloudLinkCard* card(int index) const { return _cards[index - 1]; }

    void save();

    // As tall as the pop-up may be, whatever shows: the spinner first, the cards later.
    [[nodiscard]] QSize sizeHint() const override { return {int(PopupWrap::kPanelWidth), kTallHint}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return false; }

private:
    static constexpr int kTallHint = 4000;

    void _render();
    [[nodiscard]] QCoro::Task<> _saveConfig();

    AppServices& _services;
    CloudConnectionForm* _form;
    ExpansionMemory& _memory;
    QWidget* _loadingView = nullptr;
    QWidget* _content = nullptr;
    QLabel* _indicatorIcon = nullptr;
    QLabel* _indicatorText = nullptr;
    QLabel* _loadNote = nullptr;
    QVBoxLayout* _cardColumn = nullptr;
    std::array<CloudLinkCard*, 2> _cards{};
    QPushButton* _save = nullptr;
};

// Without a local address of the instrument only the toast "Connect to the device
// Wi-Fi ..." shows and null is returned; else the pop-up opens over the window of
// `anchor`.
PopupWrap* showCloudConnectionSettingPopup(QWidget* anchor, WyDeviceBloc& device, AppServices& services);

}  // namespace client
