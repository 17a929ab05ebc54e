#pragma once

// One work order of the platform: the row's data at once, then the full detail
// (people, references, related alarms, events); the current user's rights decide the
// Edit button, the status dropdown and the actions. Every change goes through
// runAction(), which reloads after a success.
//
// Loads are numbered: only the newest applies its result, reports its failure and
// ends the loading line. Every step that completes after the page closed does
// nothing. The references and people are drawn by WorkorderRefSections, the timeline
// by WorkorderEventsCard, the comment box by WorkorderActionsCard.

#include "cloud/model/user.h"
#include "cloud/model/workorder_view.h"
#include "view_models/workorder/workorder_detail_displays.h"
#include "view_models/workorder/workorder_rights.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace l10n {
class AppL10n;
}  // namespace l10n

namespace client {

class AppBar;
class AppServices;
class WorkorderActionsCard;
class WorkorderEventsCard;
class WorkorderInfoGrid;
class WorkorderRefSections;

class WorkorderDetailPage final : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;

    // `services` outlive the page. Shows the row at once, then loads its detail.
    WorkorderDetailPage(AppServices& services, cloud::Workorder workorder, QWidget* parent = nullptr);
    // Shows `shown` (people, references, events) at once, then loads it again.
    WorkorderDetailPage(AppServices& services, cloud::WorkorderView shown, QWidget* parent = nullptr);

    [[nodiscard]] const cloud::WorkorderView& detail() const { return _detail; }
    [[nodiscard]] const std::optional<cloud::User>& currentUser() const { return _currentUser; }
    [[nodiscard]] const WorkorderRefDisplays& relatedRefDisplays() const { return _relatedRefDisplays; }
    [[nodiscard]] WorkorderDetailLookups lookups() const { return {_detail, _relatedRefDisplays}; }
    [[nodiscard]] WorkorderRights rights() const { return workorderRights(_currentUser, _detail); }
    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] bool isSubmittingStatus() const { return _submittingStatus; }
    [[nodiscard]] const std::optional<QString>& expandedAlarmId() const { return _expandedAlarmId; }
    void setExpandedAlarmId(std::optional<QString> id);

    [[nodiscard]] AppBar* appBar() const { return _bar; }
    [[nodiscard]] QWidget* progressLine() const { return _progress; }
    [[nodiscard]] QLabel* titleLabel() const { return _title; }
    [[nodiscard]] QPushButton* editButton() const { return _edit; }
    [[nodiscard]] WorkorderInfoGrid* infoGrid() const { return _grid; }
    // "label: value" of every entry shown in the info grid, in order.
    [[nodiscard]] QStringList infoEntries() const;
    [[nodiscard]] QLabel* descriptionLabel() const { return _description; }
    // The plain status, or the dropdown in its place.
    [[nodiscard]] QLabel* statusLabel() const { return _statusText; }
    [[nodiscard]] QToolButton* statusDropdown() const { return _statusDropdown; }
    [[nodiscard]] WorkorderRefSections* referenceSections() const { return _references; }
    [[nodiscard]] WorkorderEventsCard* eventsCard() const { return _events; }
    [[nodiscard]] WorkorderActionsCard* actionsCard() const { return _actions; }

    // Reloads the detail.
    QCoro::Task<> load();
    // Runs one cloud change: "successful" and a reload, or "failed" and nothing else.
    // True when it succeeded and the page is still open.
    QCoro::Task<bool> runAction(Action action);
    QCoro::Task<> confirmStatusChange(QString targetStatus);
    QCoro::Task<> openWorkorderEditPage();

protected:
    void changeEvent(QEvent* event) override;

private:
    using Text = QString (l10n::AppL10n::*)() const;

    QCoro::Task<> _loadCurrentUser();
    QCoro::Task<> _submitStatusChange(QString targetStatus);
    QCoro::Task<> _setStatus(QString id, QString targetStatus);
    void _onStatusPicked(const QString& status);
    void _onStatusMenuClosed();
    // A label above `value`; the label follows the language.
    [[nodiscard]] QWidget* _entry(Text label, QWidget* value, QWidget* parent);
    // Everything on screen from the state.
    void _sync();

    AppServices& _services;
    cloud::WorkorderView _detail;
    std::optional<cloud::User> _currentUser;
    WorkorderRefDisplays _relatedRefDisplays;
    std::optional<QString> _expandedAlarmId;
    std::optional<QString> _pendingStatus;
    bool _loading = true;
    bool _submittingStatus = false;
    int _loadGeneration = 0;
    QList<std::pair<QLabel*, Text>> _headings;

    AppBar* _bar;
    QWidget* _progress;
    QLabel* _title;
    QPushButton* _edit;
    WorkorderInfoGrid* _grid;
    QWidget* _creatorGroup;
    QWidget* _timeGroup;
    QWidget* _closedGroup;
    QLabel* _creator;
    QWidget* _typeEntry;
    QLabel* _type;
    QLabel* _created;
    QLabel* _statusText;
    QToolButton* _statusDropdown;
    QLabel* _closed;
    QLabel* _description;
    WorkorderRefSections* _references;
    WorkorderEventsCard* _events;
    WorkorderActionsCard* _actions;
};

}  // namespace client
