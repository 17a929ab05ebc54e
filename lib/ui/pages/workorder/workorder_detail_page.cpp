/*
 * Shows one work order and carries out the user's changes to it. The page is drawn at once from
 * what it is given, then load fetches the full detail and its reference displays and swaps both in
 * together. _sync redraws everything but the events card from the stored state, so code that
 * changes that state calls it afterwards. Status changes and the Actions card's sends go through
 * runAction, which reports the outcome and reloads after a success. The page can close during any
 * wait, so the coroutines hold a QPointer and test it before touching members again.
 */
#include "ui/pages/workorder/workorder_detail_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/workorder_service.h"
#include "cloud/thingsboard_client.h"
#include "model/workorder_vocabulary.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "ui/components/app_bar.h"
#include "ui/components/failure_report.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/workorder/workorder_detail_actions.h"
#include "ui/pages/workorder/workorder_detail_events.h"
#include "ui/pages/workorder/workorder_detail_refs.h"
#include "ui/pages/workorder/workorder_info_grid.h"
#include "ui/pages/workorder/workorder_views.h"
#include "ui/shell/screen_factory.h"
#include "view_models/workorder/workorder_list_query.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kMaxWidth = 900;
const char* const kPlaceholderColour = "#86909C";

QLabel* valueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Room for two lines of text: with a line spacing of 17 the limit is 36 pixels, and a longer
    // value is cut off.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
    return label;
}

QFrame* panel(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    workorderCardDecoration(frame);
    return frame;
}

// Wraps a bare work order in a view whose other parts stay at their defaults, so both constructors
// share one path until load brings the rest.
cloud::WorkorderView viewOf(cloud::Workorder workorder)
{
    cloud::WorkorderView view;
    view.workorder = std::move(workorder);
    return view;
}

}  // namespace

WorkorderDetailPage::WorkorderDetailPage(AppServices& services, cloud::Workorder workorder, QWidget* parent)
    : WorkorderDetailPage(services, viewOf(std::move(workorder)), parent)
{
}

// Builds every widget before the first _sync, which reads them all, and starts the loads last,
// because load itself calls _sync before its first wait.
WorkorderDetailPage::WorkorderDetailPage(AppServices& services, cloud::WorkorderView shown, QWidget* parent)
    : QWidget(parent), _services(services), _detail(std::move(shown))
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(QString(), this);
    outer->addWidget(_bar);
    _progress = new QWidget(this);
    _progress->setObjectName(QStringLiteral("workorderLoading"));
    _progress->setFixedHeight(2);
    _progress->setAttribute(Qt::WA_StyledBackground);
    _progress->setStyleSheet(QStringLiteral("background: %1;").arg(palette().color(QPalette::Highlight).name()));
    outer->addWidget(_progress);

    QWidget* body = workorderScrolledColumn(this, outer, kMaxWidth);
    // The cast is unchecked: the scrolled body must have a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(body->layout());

    QFrame* header = panel(QStringLiteral("workorderDetailHeader"), body);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 14, 16, 14);
    headerColumn->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    _title = new QLabel(header);
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    QFont large = _title->font();
    large.setPointSizeF(large.pointSizeF() * 1.35);
    large.setWeight(QFont::DemiBold);
    _title->setFont(large);
    titleRow->addWidget(_title, 1);
    _edit = new QPushButton(glyphIcon(Glyph::pencil, 16, palette().color(QPalette::Highlight)), QString(), header);
    _edit->setObjectName(QStringLiteral("workorderEdit"));
    _edit->setFlat(true);
    _edit->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(_edit, 0, Qt::AlignTop);
    headerColumn->addLayout(titleRow);

    _grid = new WorkorderInfoGrid(header);
    _creator = valueLabel(header);
    _type = valueLabel(header);
    _created = valueLabel(header);
    _statusText = valueLabel(header);
    _statusDropdown = new QToolButton(header);
    _statusDropdown->setObjectName(QStringLiteral("workorderStatusDropdown"));
    _statusDropdown->setPopupMode(QToolButton::InstantPopup);
    // The menu starts empty and belongs to the button; _sync fills it with the statuses on offer.
    _statusDropdown->setMenu(new QMenu(_statusDropdown));
    _closed = valueLabel(header);
    // Stacks entries in one box for the grid. The stretch at the end keeps them at the top when
    // the box is given more height than they need.
    auto group = [header](const QList<QWidget*>& entries) {
        auto* box = new QWidget(header);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        for (QWidget* entry : entries)
            layout->addWidget(entry);
        layout->addStretch(1);
        return box;
    };
    _typeEntry = _entry(&l10n::AppL10n::workorderTypeTitle, _type, header);
    // Holds the plain status text and the dropdown side by side under one heading; _sync shows one
    // of them and hides the other.
    auto* statusValue = new QWidget(header);
    auto* statusLine = new QHBoxLayout(statusValue);
    statusLine->setContentsMargins(0, 0, 0, 0);
    statusLine->addWidget(_statusText);
    statusLine->addWidget(_statusDropdown);
    statusLine->addStretch(1);
    _creatorGroup = group({_entry(&l10n::AppL10n::workorderCreatedBy, _creator, header), _typeEntry});
    _timeGroup = group({_entry(&l10n::AppL10n::workorderCreatedAt, _created, header),
                        _entry(&l10n::AppL10n::workorderStatusHeading, statusValue, header)});
    _closedGroup = group({_entry(&l10n::AppL10n::workorderClosedAt, _closed, header)});
    headerColumn->addWidget(_grid);

    auto* descriptionHeading = new QLabel(header);
    QFont semiBold = descriptionHeading->font();
    semiBold.setWeight(QFont::DemiBold);
    descriptionHeading->setFont(semiBold);
    // Kept with its text getter instead of a string, so _sync can fetch the words again after a
    // language change.
    _headings.append({descriptionHeading, &l10n::AppL10n::workorderDescriptionLabel});
    headerColumn->addWidget(descriptionHeading);
    _description = new QLabel(header);
    _description->setTextFormat(Qt::PlainText);
    _description->setWordWrap(true);
    _description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    headerColumn->addWidget(_description);
    // Assignees, related entities and collaborators, each after a divider.
    _references = new WorkorderRefSections(services, *this, header);
    headerColumn->addWidget(_references);
    column->addWidget(header);

    _events = new WorkorderEventsCard(services, body);
    column->addWidget(_events);
    // The card is a child of the page, so the captured `this` is valid for as long as the card can
    // call it.
    _actions = new WorkorderActionsCard(services, [this](Action action) { return runAction(std::move(action)); }, body);
    column->addWidget(_actions);
    column->addStretch(1);

    QMenu* menu = _statusDropdown->menu();
    // A pick is acted on once the menu has closed; the close comes before the pick's
    // own signal, so it is looked at from the event loop.
    connect(menu, &QMenu::aboutToHide, this,
            [this] { QMetaObject::invokeMethod(this, &WorkorderDetailPage::_onStatusMenuClosed, Qt::QueuedConnection); });
    connect(_edit, &QPushButton::clicked, this,
            [this] { launch(openWorkorderEditPage(), QStringLiteral("edit a work order")); });

    // Needed beside _sync, which does not draw the events card.
    _events->setDetail(_detail, lookups());
    _sync();
    // The two loads run side by side and may finish in either order; each redraws the page when
    // its own result is in.
    launch(_loadCurrentUser(), QStringLiteral("load the current user"));
    launch(load(), QStringLiteral("load a work order"));
}

void WorkorderDetailPage::setExpandedAlarmId(std::optional<QString> id)
{
    _expandedAlarmId = std::move(id);
}

// Reads the entries back from the widgets as "heading: value". In each entry the first label is
// the heading and the last one not hidden gives the value, unless a dropdown is shown, whose text
// then wins. isHidden is used because it reports an explicit hide, so the result is the same
// before the page itself is on screen.
QStringList WorkorderDetailPage::infoEntries() const
{
    QStringList entries;
    for (QWidget* entry : _grid->findChildren<QWidget*>(QStringLiteral("workorderInfoEntry"))) {
        // The parent is the group box, so an entry in a hidden group, such as the closing time of
        // an open order, is left out too.
        if (entry->isHidden() || entry->parentWidget()->isHidden())
            continue;
        const auto labels = entry->findChildren<QLabel*>();
        QString value;
        for (QLabel* label : labels.mid(1)) {
            if (!label->isHidden())
                value = label->text();
        }
        if (const auto* dropdown = entry->findChild<QToolButton*>(); dropdown && !dropdown->isHidden())
            value = dropdown->text();
        entries.append(labels.first()->text() + QStringLiteral(": ") + value);
    }
    return entries;
}

void WorkorderDetailPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _sync();
    QWidget::changeEvent(event);
}

// The heading is created before the value is moved in, which makes it the entry's first label;
// infoEntries relies on that order.
QWidget* WorkorderDetailPage::_entry(Text label, QWidget* value, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    entry->setObjectName(QStringLiteral("workorderInfoEntry"));
    auto* layout = new QVBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* heading = new QLabel(entry);
    heading->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(QLatin1String(kPlaceholderColour)));
    _headings.append({heading, label});
    layout->addWidget(heading);
    value->setParent(entry);
    layout->addWidget(value);
    return entry;
}

// ---- loading ----------------------------------------------------------------------------

QCoro::Task<> WorkorderDetailPage::_loadCurrentUser()
{
    if (!_services.tbClient().loggedIn())
        co_return;
    QPointer<WorkorderDetailPage> self(this);
    std::optional<cloud::User> user = co_await _services.tbClient().syncCurrentUser(true);
    if (!self)
        co_return;
    // Replaces the earlier user even when the answer is empty.
    _currentUser = std::move(user);
    _sync();
}

// Fetches the detail, then its displays, and shows them only when both are in; until then, and
// after a failure, the earlier content stays.
QCoro::Task<> WorkorderDetailPage::load()
{
    QPointer<WorkorderDetailPage> self(this);
    // Each call takes a new number, and a call that finds a newer one after a wait stops without
    // touching the page. If load 1 is still waiting when load 2 starts, 1 returns, sees 2 and
    // leaves both the result and the _loading flag to load 2.
    const int generation = ++_loadGeneration;
    _loading = true;
    _sync();
    // Copied because _detail may be replaced while this waits.
    const QString id = _detail.workorder.id;
    bool failed = false;
    try {
        cloud::WorkorderView detail = co_await _services.cloud().getWorkorderService().getWorkorderDetail(id);
        if (!self || generation != _loadGeneration)
            co_return;
        // Captures nothing of the page, so it can still be called after the page has closed.
        WorkorderDisplayFailure onFailure = [](const QString& type, const QString& refId, const std::exception& e) {
            logFailure(QStringLiteral("加载工单关联实体显示失败(%1:%2): ").arg(type, refId), e, WithStack::yes);
        };
        WorkorderRefDisplays displays = co_await loadWorkorderRefDisplays(_services.cloud(), l10n::AppL10n::of(),
                                                                          detail, std::move(onFailure));
        if (!self || generation != _loadGeneration)
            co_return;
        // An expanded alarm stays expanded only if the new detail still contains it. Worked out
        // before the move below, which empties `detail`.
        const bool keepExpanded = !_expandedAlarmId || workorderRelatedAlarm(detail, *_expandedAlarmId);
        _detail = std::move(detail);
        _relatedRefDisplays = std::move(displays);
        if (!keepExpanded)
            _expandedAlarmId.reset();
        _loading = false;
        // Both members are replaced by now, so the lookups pair the new detail with its own
        // displays.
        _events->setDetail(_detail, lookups());
        _sync();
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("加载工单详情失败: "), e, WithStack::yes);
        failed = true;
    }
    // The failure was logged in any case, but only the newest load of an open page ends the
    // progress line and shows a toast.
    if (!failed || !self || generation != _loadGeneration)
        co_return;
    _loading = false;
    _sync();
    showToast(this, l10n::AppL10n::of().workorderLoadFailed(), _services.clock(), ToastKind::failure);
}

// ---- actions ----------------------------------------------------------------------------

QCoro::Task<bool> WorkorderDetailPage::runAction(Action action)
{
    QPointer<WorkorderDetailPage> self(this);
    bool done = false;
    try {
        co_await action();
        done = true;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("工单操作失败: "), e, WithStack::yes);
    }
    if (!self)
        co_return false;
    const auto& t = l10n::AppL10n::of();
    if (!done) {
        showToast(this, t.workorderActionFailed(), _services.clock(), ToastKind::failure);
        co_return false;
    }
    showToast(this, t.workorderActionSucceeded(), _services.clock(), ToastKind::success);
    // Awaited, so the caller goes on only once the reload has ended. load handles its own
    // failures, so one there does not turn the action's success into false.
    co_await load();
    co_return true;
}

void WorkorderDetailPage::_onStatusPicked(const QString& status)
{
    // Only noted here; _onStatusMenuClosed acts on it. Picking the current status leaves nothing
    // pending.
    if (status != _detail.workorder.status)
        _pendingStatus = status;
}

void WorkorderDetailPage::_onStatusMenuClosed()
{
    // Emptied as it is read, so closing the menu later without a pick starts nothing. The status
    // is compared again because a load may have changed it since the pick.
    const std::optional<QString> picked = std::exchange(_pendingStatus, std::nullopt);
    if (picked && *picked != _detail.workorder.status)
        launch(confirmStatusChange(*picked), QStringLiteral("change a work order's status"));
}

QCoro::Task<> WorkorderDetailPage::confirmStatusChange(QString targetStatus)
{
    if (_submittingStatus || targetStatus == _detail.workorder.status)
        co_return;
    QPointer<WorkorderDetailPage> self(this);
    const QString from = _detail.workorder.status;
    ConfirmRequest ask;
    // Holds the two statuses by value and nothing of the page, so the texts can be rebuilt at any
    // time, whatever the page shows by then.
    ask.retranslate = [from, targetStatus](ConfirmRequest& request) {
        const auto& t = l10n::AppL10n::of();
        request.title = t.workorderStatusChangeTitle();
        request.message = t.workorderStatusChangeText(workorderStatusLabel(t, from), workorderStatusLabel(t, targetStatus));
        request.confirmText = t.confirm();
        request.cancelText = t.cancel();
    };
    // Assigning the function sets no text, so it is run once to fill the request before the dialog
    // gets it.
    ask.retranslate(ask);
    const bool yes = co_await dialogsFor(this).confirm(this, std::move(ask));
    if (!self)
        co_return;
    if (!yes) {
        // The picked option ticked itself when it was triggered. Rebuilding the menu puts the tick
        // back on the status the order really has.
        _sync();
        co_return;
    }
    co_await _submitStatusChange(targetStatus);
}

QCoro::Task<> WorkorderDetailPage::_submitStatusChange(QString targetStatus)
{
    // Checked again because the dialog was open in between, and another change or a reload may
    // have finished meanwhile.
    if (_submittingStatus || targetStatus == _detail.workorder.status)
        co_return;
    QPointer<WorkorderDetailPage> self(this);
    // Set before _sync, which disables the dropdown from it.
    _submittingStatus = true;
    _sync();
    const QString id = _detail.workorder.id;
    // Id and status are captured by value and passed on by value, so the request keeps its own
    // copies while it waits.
    Action action = [this, id, targetStatus] { return _setStatus(id, targetStatus); };
    (void)co_await runAction(std::move(action));
    if (!self)
        co_return;
    // runAction has finished its reload by now, so the dropdown stays disabled until the fresh
    // detail is in, and it is enabled again after a failure too.
    _submittingStatus = false;
    _sync();
}

QCoro::Task<> WorkorderDetailPage::_setStatus(QString id, QString targetStatus)
{
    QPointer<WorkorderDetailPage> self(this);
    cloud::WorkorderStatusActionRequest request;
    request.targetStatus = targetStatus;
    // An exception here passes to runAction, which reports it; the shown detail is then unchanged.
    cloud::Workorder order = co_await _services.cloud().getWorkorderService().setStatus(id, std::move(request));
    if (!self)
        co_return;
    // The returned order goes into the shown detail at once, so the new status appears before the
    // reload. The events card waits for that reload.
    _detail = workorderDetailWith(_detail, std::move(order));
    _sync();
}

QCoro::Task<> WorkorderDetailPage::openWorkorderEditPage()
{
    QPointer<WorkorderDetailPage> self(this);
    shell::ScreenInputs inputs;
    inputs.json["workorderId"] = str(_detail.workorder.id);
    // The editor starts from the detail shown now, without fetching it again.
    inputs.json["draft"] = lookups().editDraft().toJson();
    const std::optional<QVariant> saved =
        co_await shell::screensFor(this).open(this, QStringLiteral("workorder_editor"), std::move(inputs));
    // Only a result of true reloads; no result, or false, leaves the page as it is.
    if (self && saved && saved->toBool())
        co_await load();
}

// ---- drawing --------------------------------------------------------------------------------

void WorkorderDetailPage::_sync()
{
    // Safe to repeat: each call sets every text, visibility and enabled state from the stored
    // members, so callers need not know what changed.
    const auto& t = l10n::AppL10n::of();
    const cloud::Workorder& order = _detail.workorder;
    const WorkorderRights allowed = rights();
    _bar->setTitle(t.workorderDetailTitle());
    for (const auto& [label, text] : _headings)
        label->setText((t.*text)());
    _progress->setVisible(_loading);
    _title->setText(order.title);
    _edit->setText(t.workorderEditTitle());
    _edit->setVisible(allowed.canEdit);

    _creator->setText(workorderCreatorLabel(_detail));
    // A missing type and an empty one are treated alike: the entry is hidden.
    const QString type = order.workorderType.value_or(QString());
    _type->setText(workorderTypeLabel(t, type));
    _typeEntry->setVisible(!type.isEmpty());
    _created->setText(order.createTime ? formatWorkorderDateTime(t, *order.createTime) : t.workorderNoDetails());
    const QString statusLabel = workorderStatusLabel(t, order.status);
    // Both widgets get the same label, so switching between them as the rights change never shows
    // an old status.
    const bool dropdown = offersStatusChange(allowed, order.status);
    _statusText->setText(statusLabel);
    _statusText->setVisible(!dropdown);
    _statusDropdown->setVisible(dropdown);
    _statusDropdown->setText(statusLabel);
    _statusDropdown->setEnabled(!_submittingStatus);
    QMenu* menu = _statusDropdown->menu();
    // An open menu is left alone, since clear() would delete the options while the user is
    // choosing; the next _sync after it closes rebuilds them.
    if (!menu->isVisible()) {
        menu->clear();
        for (const QString& code : workorderStatusChoices(order.status, allowed.allowedStatuses)) {
            QAction* option = menu->addAction(workorderStatusLabel(t, code));
            option->setCheckable(true);
            option->setChecked(code == order.status);
            option->setData(code);
            // The code is copied into the connection, which goes away with its option when the
            // menu is cleared.
            connect(option, &QAction::triggered, this, [this, code] { _onStatusPicked(code); });
        }
    }
    _closed->setText(order.closedTime ? formatWorkorderDateTime(t, *order.closedTime) : QString());
    // An open order gives the grid two groups, a closed one three. The group left out is still a
    // child of the header, so it has to be hidden explicitly.
    QList<QWidget*> groups{_creatorGroup, _timeGroup};
    if (order.closedTime)
        groups.append(_closedGroup);
    else
        _closedGroup->hide();
    _grid->setGroups(groups);

    const bool noDescription = order.description.isEmpty();
    _description->setText(noDescription ? t.workorderNoDetails() : order.description);
    // The empty sheet removes the grey again once a description arrives.
    _description->setStyleSheet(noDescription ? QStringLiteral("color: %1;").arg(QLatin1String(kPlaceholderColour))
                                              : QString());
    _references->redraw();
    // Passed on at every redraw, so a Send goes to the order as it is shown now.
    _actions->setWorkorder(order);
    _actions->setVisible(allowed.canAct);
}

}  // namespace client
