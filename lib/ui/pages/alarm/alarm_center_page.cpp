/*
 * Shows a project's alarms as a paged list of card widgets that follows the filters. A changed
 * menu choice, an applied search, a pull and an acknowledged card all end in _refreshPaging(),
 * which makes the running request stale and resets the controller. The controller then calls
 * _fetchPage() for the pages it wants, and the rows that reach the model make _syncCards() lay an
 * AlarmCard over each new one. The delegate paints nothing and takes the row height from the card.
 * Filters must be stored before the reload starts, since the query is built from them.
 */
#include "ui/pages/alarm/alarm_center_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/thingsboard_client.h"
#include "model/monitoring_type.h"
#include "services/app_services.h"
#include "ui/components/app_bar.h"
#include "ui/components/centred_column.h"
#include "ui/components/failure_report.h"
#include "ui/components/paged_list_view.h"
#include "ui/components/pull_to_refresh.h"
#include "ui/pages/alarm/alarm_card.h"
#include "ui/shell/screen_factory.h"
#include "view_models/alarm/alarm_card_view.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

namespace {

constexpr int kMaxWidth = 760;
constexpr int kCardGap = 10;
constexpr int kRowBeforeItsCard = 160;

using cloud::AlarmSeverity;
using cloud::AlarmStatus;

// The order is that of the menu entries, and _syncMenus() finds the entry to tick by the position
// in this list. Both read the same list, so reordering it keeps them in step.
const QList<AlarmSeverity> kSeverityOptions{AlarmSeverity::INDETERMINATE, AlarmSeverity::WARNING,
                                            AlarmSeverity::MINOR, AlarmSeverity::MAJOR, AlarmSeverity::CRITICAL};
const QList<AlarmStatus> kStatusOptions{AlarmStatus::ACTIVE_UNACK, AlarmStatus::ACTIVE_ACK, AlarmStatus::CLEARED_UNACK,
                                        AlarmStatus::CLEARED_ACK};

// Rows as tall as the cards over them, which open and close.
class CardRows final : public QStyledItemDelegate {
public:
    // The view is also the parent, so the delegate goes with it and the stored pointer stays valid
    // for the delegate's life.
    explicit CardRows(QListView* view) : QStyledItemDelegate(view), _view(view) {}

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QWidget* card = _view->indexWidget(index);
        return QSize(1, card ? card->sizeHint().height() : kRowBeforeItsCard);
    }
    // Left empty because the card widget lies over the row and draws all there is to see.
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}

private:
    QListView* _view;
};

QToolButton* menuButton(const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // The button has no action of its own, so a press opens the menu at once.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(120);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #C9CDD4; border-radius: 4px;"
                                         " padding: 5px 10px; }"));
    return button;
}

// An exclusive, checkable option of `menu` that runs `chosen`.
QAction* option(QMenu* menu, QActionGroup* group, const QString& text, std::function<void()> chosen)
{
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    group->addAction(action);
    // The triggered signal comes from a user's choice and not from setChecked(), so _syncMenus()
    // can tick an entry without starting another reload.
    QObject::connect(action, &QAction::triggered, menu, std::move(chosen));
    return action;
}

}  // namespace

AlarmCenterPage::AlarmCenterPage(AppServices& services, ProjectInfo project, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _project(std::move(project)),
      _searchDebounce(services.clock(), [this](const QString& applied) {
          // Uses _pagingController, which the constructor body sets later. That is fine because no
          // text reaches the debounce until the search field is connected near the end of the
          // body.
          _filters.searchText = applied;
          _refreshPaging();
      })
{
    const auto& t = l10n::AppL10n::of();
    // Created before the model and the list, which both take it by reference.
    _pagingController =
        new PagingController<cloud::AlarmInfo>([this](int key) { return _fetchPage(key); }, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(t.alarmCenter(), this);
    outer->addWidget(_bar);
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(16, 8, 16, 12);
    outer->addLayout(centre, 1);
    auto* layout = addCentredColumn(centre, this, kMaxWidth, 10);
    // The widgets below need the column itself as parent, and the helper returns only its layout.
    QWidget* column = layout->parentWidget();

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    _severityMenu = menuButton("alarmSeverityMenu", column);
    auto* severities = new QMenu(_severityMenu);
    auto* severityGroup = new QActionGroup(severities);
    // "All" has to be the first entry: _syncMenus() counts on it at position 0, with the options
    // following from 1.
    option(severities, severityGroup, t.alarmFilterAll(), [this] { _chooseSeverity(std::nullopt); });
    for (const AlarmSeverity severity : kSeverityOptions)
        option(severities, severityGroup, alarmSeverityLabel(t, cloud::toShortString(severity)),
               [this, severity] { _chooseSeverity(severity); });
    _severityMenu->setMenu(severities);
    head->addWidget(_severityMenu);
    _statusMenu = menuButton("alarmStatusMenu", column);
    auto* statuses = new QMenu(_statusMenu);
    auto* statusGroup = new QActionGroup(statuses);
    option(statuses, statusGroup, t.alarmFilterAll(), [this] { _chooseStatus(std::nullopt); });
    for (const AlarmStatus status : kStatusOptions)
        option(statuses, statusGroup, alarmStatusText(t, status), [this, status] { _chooseStatus(status); });
    _statusMenu->setMenu(statuses);
    head->addWidget(_statusMenu);
    head->addStretch(1);
    _contacts = new QPushButton(t.alarmNotificationConfig(), column);
    _contacts->setObjectName(QStringLiteral("alarmContactsButton"));
    _contacts->setCursor(Qt::PointingHandCursor);
    _contacts->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 14px; padding: 5px 14px; }")
                                 .arg(palette().color(QPalette::Highlight).name()));
    head->addWidget(_contacts);
    layout->addLayout(head);

    _search = new QLineEdit(column);
    _search->setPlaceholderText(t.alarmSearch());
    _search->setClearButtonEnabled(true);
    _search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #C9CDD4; border-radius: 16px;"
                                          " padding: 6px 12px; }"));
    layout->addWidget(_search);

    // The model has no text to give for any role, since the cards read the alarms straight from
    // the controller.
    auto* model = new PagedItemsModel<cloud::AlarmInfo>(
        *_pagingController, [](const cloud::AlarmInfo&, int) { return QVariant(); }, this);
    _list = new PagedListView(*_pagingController, model, {t.alarmsLoadFailed(), t.noRelatedAlarms(), {}},
                              &services.clock(), column);
    QListView* view = _list->list();
    // An opened card is taller than a closed one. With uniform sizes the view would give all rows
    // the height of one.
    view->setUniformItemSizes(false);
    view->setItemDelegate(new CardRows(view));
    _list->showAsCards();
    layout->addWidget(_list, 1);
    _pull = _list->enablePullToRefresh([this] { _refreshPaging(); }, services.clock(), kRefreshCapMs);

    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) { _searchDebounce.textChanged(text); });
    connect(_contacts, &QPushButton::clicked, this,
            [this] { launch(_openContacts(), QStringLiteral("alarm contacts page")); });
    // Rows of a further page arrive by insertion and those of a reset model all at once. Either
    // way they come without a card, so both signals lead to the same slot.
    connect(model, &QAbstractItemModel::rowsInserted, this, &AlarmCenterPage::_syncCards);
    connect(model, &QAbstractItemModel::modelReset, this, &AlarmCenterPage::_syncCards);
    // Has to follow the building of both menus, because it looks up their actions. It shows the
    // filters the page starts with.
    _syncMenus();
}

AlarmCenterPage::~AlarmCenterPage()
{
    // A search still waiting for its delay would otherwise call back into a page that is being
    // destroyed.
    _searchDebounce.cancel();
}

QList<AlarmCard*> AlarmCenterPage::cards() const
{
    return _list->rowWidgets<AlarmCard>();
}

// ---- loading ----------------------------------------------------------------------------

QCoro::Task<QList<cloud::AlarmInfo>> AlarmCenterPage::_fetchPage(int pageKey)
{
    QPointer<AlarmCenterPage> self(this);
    // Remembered before the wait and compared after it. If page 0 is asked for at generation 3 and
    // a filter change raises it to 4, the late answer finds 3 against 4 and returns an empty list
    // without touching the controller, whose state by then belongs to the newer load.
    const int generation = _requestGeneration;
    const AlarmPageResult result = co_await _loadAlarmPage(pageKey);
    // The pointer is tested first, since reading _requestGeneration needs a living page. A failed
    // load does not get here: its exception passes through to whoever awaits this fetch.
    if (!self || generation != _requestGeneration)
        co_return {};
    _pagingController->setHasNextPage(result.hasNext);
    _pagingController->clearError();
    co_return result.items;
}

QCoro::Task<AlarmCenterPage::AlarmPageResult> AlarmCenterPage::_loadAlarmPage(int pageKey)
{
    // The filters are copied into the query before the wait, so changing them later does not alter
    // a request already under way.
    cloud::AlarmDataQuery query = buildAlarmDataQuery(_project.id, _filters, pageKey);
    cloud::EntityQueryService& queries = _services.cloud().getEntityQueryService();
    cloud::PageData<cloud::AlarmData> page;
    try {
        // Nothing of the screen is touched after the wait: it may have closed.
        page = co_await queries.findAlarmDataByQuery(std::move(query));
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        // Logged here and thrown on, so the caller still learns that the page failed and does not
        // take it for an empty one.
        logFailure(QStringLiteral("加载告警失败: "), e, WithStack::no);
        throw;
    }
    AlarmPageResult result;
    // The cast moves just the AlarmInfo part out of each row. What AlarmData adds to it is not
    // needed by the cards and goes away with the page.
    for (cloud::AlarmData& row : page.data)
        result.items.append(static_cast<cloud::AlarmInfo&&>(std::move(row)));
    result.hasNext = page.hasNext;
    co_return result;
}

void AlarmCenterPage::_cancelPagingRequest()
{
    // Raised before the cancel, so that a fetch resumed from within cancel() would already count
    // as stale.
    ++_requestGeneration;
    _pagingController->cancel();
}

// Callers change _filters first and call this afterwards. In the other order the reload could
// still ask with the old filter.
void AlarmCenterPage::_refreshPaging()
{
    _cancelPagingRequest();
    // Back to no pages: the list asks for page 0 again with the filters as they are now.
    _pagingController->reset();
}

// ---- filters ------------------------------------------------------------------------------

void AlarmCenterPage::_chooseSeverity(std::optional<AlarmSeverity> severity)
{
    // Choosing the entry that is already ticked loads nothing, and the same goes for "All" while
    // no severity is set, as two empty optionals compare equal.
    if (_filters.severity != severity) {
        _filters.severity = severity;
        _refreshPaging();
    }
    _syncMenus();
}

// Touches the status alone, so a chosen severity and the search text stay in force for the reload.
void AlarmCenterPage::_chooseStatus(std::optional<AlarmStatus> status)
{
    if (_filters.status != status) {
        _filters.status = status;
        _refreshPaging();
    }
    _syncMenus();
}

void AlarmCenterPage::_syncMenus()
{
    const auto& t = l10n::AppL10n::of();
    // Without a filter the button names the field and not "All", so the two menus can be told
    // apart.
    _severityMenu->setText(_filters.severity ? alarmSeverityLabel(t, cloud::toShortString(*_filters.severity))
                                             : t.severityField());
    _statusMenu->setText(_filters.status ? alarmStatusText(t, *_filters.status) : t.alarmStatusMenu());
    const QList<QAction*> severityActions = _severityMenu->menu()->actions();
    // One is added for the "All" entry in front. MAJOR is at index 3 of the options and so ticks
    // action 4, while no filter ticks action 0. The action group is exclusive and unticks the
    // previous entry.
    severityActions.value(_filters.severity ? kSeverityOptions.indexOf(*_filters.severity) + 1 : 0)->setChecked(true);
    const QList<QAction*> statusActions = _statusMenu->menu()->actions();
    statusActions.value(_filters.status ? kStatusOptions.indexOf(*_filters.status) + 1 : 0)->setChecked(true);
}

QCoro::Task<> AlarmCenterPage::_openContacts()
{
    shell::ScreenInputs inputs;
    // The project is handed over before the wait and the page is not used after it, so the page
    // may close while the contacts are open.
    inputs.context = _project;
    const QString contacts = QStringLiteral("alarm_contacts");
    // Nothing is reloaded when the contacts page closes.
    (void)co_await shell::screensFor(this).open(this, contacts, std::move(inputs));
}

// ---- cards --------------------------------------------------------------------------------

void AlarmCenterPage::_syncCards()
{
    QListView* view = _list->list();
    QAbstractItemModel* model = view->model();
    bool added = false;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // A row that has its card keeps it, and with it an opened times block or a running
        // acknowledgement. When 20 more rows join the first 20, only rows 20 to 39 get new cards.
        if (view->indexWidget(index))
            continue;
        AlarmCard::Options options;
        // The gap is a bottom margin inside the card, so it is part of the size hint and the row
        // height includes it.
        options.margin = QMargins(0, 0, 0, kCardGap);
        // The whole list is loaded again because an acknowledged alarm may no longer match the
        // status filter.
        options.onChanged = [this] { _refreshPaging(); };
        options.showActions = true;
        auto* card = new AlarmCard(_services, _pagingController->itemAt(row), std::move(options));
        // Laying out again makes the view ask the delegate for the new height. Without it an
        // opened card would be squeezed into its old row.
        connect(card, &AlarmCard::expandedChanged, view, &QListView::doItemsLayout);
        // The view takes ownership of the card and deletes it when the row's widget is dropped.
        view->setIndexWidget(index, card);
        added = true;
    }
    if (added)
        view->doItemsLayout();
}

}  // namespace client
