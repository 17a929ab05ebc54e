#pragma once

// One cloud alarm as a card: the severity badge, type and status, the originating
// device, the details line, the times block that "Details" opens and closes, and the
// alarm time. With actions, "Acknowledge" (while ACTIVE_UNACK) and "Create Work
// Order", which opens the work-order editor ("workorder_editor") with the alarm as
// its draft and uses nothing it returns.
//
// Acknowledge is awaited: its button is disabled while it runs, so a double click
// sends one request; after success onChanged runs (the alarm center reloads and
// shows the new status), after a failure a failure toast and nothing else. The card
// knows nothing of the screen it sits in.

#include "cloud/model/alarm.h"

#include <QMargins>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace client {

class AppServices;
class ElidedLabel;

class AlarmCard final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QMargins> margin;  // around the card; none: no margin
        std::function<void()> onChanged;  // after a successful acknowledgement
        bool showActions = false;
    };

    // `services` outlive the card.
    AlarmCard(AppServices& services, cloud::AlarmInfo alarm, Options options, QWidget* parent = nullptr);

    [[nodiscard]] const cloud::AlarmInfo& alarm() const { return _alarm; }
    [[nodiscard]] bool isExpanded() const { return _expanded; }
    [[nodiscard]] bool isAcknowledging() const { return _acknowledging; }

    [[nodiscard]] QLabel* badgeLabel() const { return _badge; }
    [[nodiscard]] QLabel* typeLabel() const { return _type; }
    [[nodiscard]] QLabel* statusLabel() const { return _status; }
    [[nodiscard]] QLabel* deviceLabel() const { return _device; }
    // Null without a details line.
    [[nodiscard]] QLabel* detailsLabel() const { return _details; }
    [[nodiscard]] QToolButton* toggleButton() const { return _toggle; }
    // Start, end, acknowledged and cleared time, in that order.
    [[nodiscard]] QList<QLabel*> timeLabels() const { return _times; }
    [[nodiscard]] QWidget* timesBlock() const { return _timesBlock; }
    [[nodiscard]] QString alarmTimeText() const;
    // Null when not shown.
    [[nodiscard]] QPushButton* acknowledgeButton() const { return _acknowledge; }
    [[nodiscard]] QPushButton* createWorkorderButton() const { return _createWorkorder; }

    QCoro::Task<> acknowledge();
    QCoro::Task<> openCreateWorkorder();

Q_SIGNALS:
    // The times block opened or closed: the card's height changed.
    void expandedChanged(bool expanded);

private:
    void _toggleExpanded();

    AppServices& _services;
    cloud::AlarmInfo _alarm;
    Options _options;
    bool _expanded = false;
    bool _acknowledging = false;

    QLabel* _badge;
    QLabel* _type;
    QLabel* _status;
    QLabel* _device;
    QLabel* _details = nullptr;
    QToolButton* _toggle;
    QWidget* _timesBlock;
    QList<QLabel*> _times;
    ElidedLabel* _alarmTime;
    QPushButton* _acknowledge = nullptr;
    QPushButton* _createWorkorder = nullptr;
};

}  // namespace client
