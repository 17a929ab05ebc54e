/*
 * Shows work orders as a searchable, paged list of cards and starts opening, creating and deleting
 * them. Search text and the two menus change _filters and then call _refreshPaging; the paging
 * controller fetches through _fetchPage, and the model's row signals lead to _syncCards, which
 * puts a card on each row. A generation number ties each answer to the filters it was asked with.
 * Coroutines that use the page after a wait first check a QPointer to it, since the page may be
 * closed meanwhile.
 */
#include "ui/pages/workorder/workorder_list_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/workorder_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "ui/components/app_bar.h"
#include "ui/components/centred_column.h"
#include "ui/components/failure_report.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/paged_list_view.h"
#include "ui/components/pull_to_refresh.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/workorder/workorder_card.h"
#include "ui/shell/screen_factory.h"
#include "view_models/office/reload_wait.h"
#include "view_models/workorder/workorder_rights.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kMaxWidth = 900;
constexpr int kCardGap = 12;

using View = cloud::WorkorderView;

QToolButton* menuButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // setMenu does not take ownership, so the menu is made a child of the button and goes with it.
    button->setMenu(new QMenu(button));
    return button;
}

// The menu's options, the current one checked; a choice runs `choose` with its value.
void fillMenu(QToolButton* button, const QString& heading, const QList<WorkorderFilterOption>& options,
              const QString& current, const std::function<void(const QString&)>& choose)
{
    button->setText(heading);
    QMenu* menu = button->menu();
    menu->clear();
    // An action group is exclusive by default, so checking one option unchecks the one before.
    auto* group = new QActionGroup(menu);
    for (const WorkorderFilterOption& option : options) {
        QAction* action = menu->addAction(option.label);
        action->setCheckable(true);
        action->setChecked(option.value == current);
        action->setData(option.value);
        group->addAction(action);
        const QString value = option.value;
        // Choosing the option that is already checked also triggers it; the choose methods return
        // early in that case. With the button as context, the connection ends when the button
        // does.
        QObject::connect(action, &QAction::triggered, button, [choose, value] { choose(value); });
    }
}

}  // namespace

WorkorderListPage::WorkorderListPage(AppServices& services, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _debounce(services.clock(), [this](const QString& keyword) { _onSearchApplied(keyword); })
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    // The model and the list below take this controller by reference, so it has to exist before
    // them.
    _pagingController = new PagingController<View>([this](int key) { return _fetchPage(key); }, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(QString(), this);
    _create = new QToolButton;
    _create->setObjectName(QStringLiteral("workorderCreate"));
    _create->setAutoRaise(true);
    _create->setIcon(glyphIcon(Glyph::plus, 20, palette().color(QPalette::WindowText)));
    _create->setCursor(Qt::PointingHandCursor);
    _bar->setTrailing(_create);
    outer->addWidget(_bar);

    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(16, 8, 16, 12);
    outer->addLayout(centre, 1);
    auto* layout = addCentredColumn(centre, this, kMaxWidth, 10);
    QWidget* column = layout->parentWidget();

    _search = new QLineEdit(column);
    _search->setObjectName(QStringLiteral("workorderSearch"));
    _search->setClearButtonEnabled(true);
    layout->addWidget(_search);

    auto* filters = new QHBoxLayout;
    _statusMenu = menuButton(QStringLiteral("workorderStatusFilter"), column);
    _typeMenu = menuButton(QStringLiteral("workorderTypeFilter"), column);
    filters->addWidget(_statusMenu);
    filters->addWidget(_typeMenu);
    filters->addStretch(1);
    layout->addLayout(filters);

    // The model gives the view only a row height. What the user sees is the card laid over the row
    // by _syncCards, so this height must be the card's own.
    auto* model = new PagedItemsModel<View>(
        *_pagingController,
        [](const View&, int role) {
            return role == Qt::SizeHintRole ? QVariant(QSize(1, WorkorderCard::kHeight)) : QVariant();
        },
        this);
    const auto& t = l10n::AppL10n::of();
    _list = new PagedListView(*_pagingController, model, {t.workorderLoadFailed(), t.workorderNoWorkorders(), {}},
                              &services.clock(), column);
    _list->list()->setSpacing(kCardGap / 2);
    _list->showAsCards();
    layout->addWidget(_list, 1);
    _pull = new PullToRefresh(
        _list->list(), [this]() -> QCoro::Task<> { return refreshWorkorders(); }, &services.clock());
    _pull->bindShortcut(_list);

    // Typing only feeds the debounce; the keyword reaches the filters when the debounce calls
    // _onSearchApplied.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) { _debounce.textChanged(text); });
    connect(_create, &QToolButton::clicked, this, [this] { launch(openCreatePage(), QStringLiteral("create a work order")); });
    // New rows come without a card, whether they are appended or follow a reset, so both signals
    // lead to _syncCards.
    connect(model, &QAbstractItemModel::rowsInserted, this, &WorkorderListPage::_syncCards);
    connect(model, &QAbstractItemModel::modelReset, this, &WorkorderListPage::_syncCards);
    // This also sets the first texts and fills the filter menus, so the bar, buttons, search
    // field, menus and list must all have been made by now.
    _retranslate();
    launch(_loadCurrentUser(), QStringLiteral("load the current user"));
}

WorkorderListPage::~WorkorderListPage()
{
    // The debounce's callback uses the page, so a keyword still waiting must not be delivered once
    // destruction has begun.
    _debounce.cancel();
}

QList<WorkorderCard*> WorkorderListPage::cards() const
{
    return _list->rowWidgets<WorkorderCard>();
}

bool WorkorderListPage::canDeleteWorkorder() const
{
    // The answer may change when _loadCurrentUser finishes, which is why that method calls
    // _syncCards again.
    return hasWorkorderAdminRole(_currentUser);
}

void WorkorderListPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

// ---- loading ----------------------------------------------------------------------------

QCoro::Task<QList<View>> WorkorderListPage::_fetchPage(int pageKey)
{
    QPointer<WorkorderListPage> self(this);
    // The number and the search are taken before the wait, so they describe the filters this
    // request was made with even if the user changes them while it runs.
    const int generation = _generation;
    const qint64 offset = workorderPageOffset(pageKey);
    cloud::WorkorderSearch search = workorderListSearch(_filters);
    cloud::ZivPageData<View> page;
    std::exception_ptr failure;
    try {
        page = co_await _services.cloud().getWorkorderService().findWorkorders(std::move(search), offset);
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("加载工单失败: "), e, WithStack::yes);
        failure = std::current_exception();
    }
    // The failure is passed on to the awaiting caller, which could not tell it from an empty page
    // otherwise. No member is touched on this path, so it needs no check that the page still
    // exists.
    if (failure)
        std::rethrow_exception(failure);
    // If a filter changes while a page is under way, the generation goes from, say, 3 to 4 and the
    // answer marked 3 ends here. It must not reach the lines below, where an outdated total would
    // decide whether the new list has more pages.
    if (!self || generation != _generation)
        co_return {};
    _pagingController->setHasNextPage(workorderHasNextPage(offset, page.total));
    _pagingController->clearError();
    co_return page.items;
}

void WorkorderListPage::_refreshPaging()
{
    // The number goes up before the restart, so that a fetch started by it already carries the new
    // one. Raised afterwards, it would make that fetch look outdated and its items would be
    // dropped.
    ++_generation;
    _pagingController->cancel();
    _pagingController->reset();
}

QCoro::Task<> WorkorderListPage::refreshWorkorders()
{
    // A refresh by hand takes the same restart as a filter change; the task ends when
    // reloadAndWait does, and its result makes no difference here.
    std::function<void()> reload = [this] { _refreshPaging(); };
    (void)co_await reloadAndWait(*_pagingController, std::move(reload), _services.clock(), kRefreshCapMs);
}

QCoro::Task<> WorkorderListPage::_loadCurrentUser()
{
    if (!_services.tbClient().loggedIn())
        co_return;
    QPointer<WorkorderListPage> self(this);
    std::optional<cloud::User> user = co_await _services.tbClient().syncCurrentUser(false);
    if (!self)
        co_return;
    _currentUser = std::move(user);
    // Cards may have been made before the user was known. Those whose delete button no longer fits
    // the user's rights are replaced now.
    _syncCards();
}

// ---- search and filters -----------------------------------------------------------------

void WorkorderListPage::_onSearchApplied(const QString& keyword)
{
    // There is no comparison with the previous keyword here, unlike in the two menu filters: each
    // call reloads the list.
    _filters.keyword = keyword;
    _refreshPaging();
}

void WorkorderListPage::chooseStatus(const QString& value)
{
    // The menu's value is turned into an optional filter first, so that choosing the current
    // option again can be recognised and causes no reload.
    const std::optional<QString> status = workorderFilterOf(value);
    if (status == _filters.status)
        return;
    _filters.status = status;
    // The menu is filled again so that its heading and check mark follow the new choice without
    // waiting for the reload.
    _buildFilters();
    _refreshPaging();
}

void WorkorderListPage::chooseType(const QString& value)
{
    const std::optional<QString> type = workorderFilterOf(value);
    if (type == _filters.workorderType)
        return;
    _filters.workorderType = type;
    _buildFilters();
    _refreshPaging();
}

void WorkorderListPage::_buildFilters()
{
    const auto& t = l10n::AppL10n::of();
    // Both menus are rebuilt from _filters, so the filters remain the one record of what is chosen
    // and a language change keeps the choice.
    fillMenu(_statusMenu, workorderStatusMenuHeading(t, _filters.status), workorderStatusMenuOptions(t),
             _filters.status.value_or(QString()), [this](const QString& value) { chooseStatus(value); });
    fillMenu(_typeMenu, workorderTypeMenuHeading(t, _filters.workorderType), workorderTypeMenuOptions(t),
             _filters.workorderType.value_or(QString()), [this](const QString& value) { chooseType(value); });
}

// ---- navigation and delete ------------------------------------------------------------------

QCoro::Task<> WorkorderListPage::openDetail(cloud::Workorder workorder)
{
    QPointer<WorkorderListPage> self(this);
    shell::ScreenInputs inputs;
    inputs.context = std::move(workorder);
    (void)co_await shell::screensFor(this).open(this, QStringLiteral("workorder_detail"), std::move(inputs));
    // The list is reloaded however the detail was left, since its result is not looked at and the
    // order may have been changed there.
    if (self)
        _refreshPaging();
}

QCoro::Task<> WorkorderListPage::openCreatePage()
{
    QPointer<WorkorderListPage> self(this);
    shell::ScreenInputs inputs;
    const std::optional<QVariant> saved =
        co_await shell::screensFor(this).open(this, QStringLiteral("workorder_editor"), std::move(inputs));
    // Only a true result from the editor reloads the list; closing it with no result or with false
    // leaves the list as it is.
    if (self && saved && saved->toBool())
        _refreshPaging();
}

QCoro::Task<> WorkorderListPage::deleteWorkorder(cloud::Workorder workorder)
{
    QPointer<WorkorderListPage> self(this);
    const QString title = workorder.title;
    ConfirmRequest ask;
    ask.danger = true;
    // The texts are set by a function so that they can be made again in another language while the
    // dialog is open. It captures its own copy of the title, as it may run long after this line.
    ask.retranslate = [title](ConfirmRequest& request) {
        const auto& t = l10n::AppL10n::of();
        request.title = t.workorderDeleteTitle();
        request.message = t.workorderDeleteText(title);
        request.confirmText = t.deleteAction();
        request.cancelText = t.cancel();
    };
    // The first texts have to be filled in here, before the request is moved into the dialog.
    ask.retranslate(ask);
    const bool yes = co_await dialogsFor(this).confirm(this, std::move(ask));
    if (!yes || !self)
        co_return;
    // The outcome is carried out of the try block in a flag, so that one check of the page covers
    // both toasts.
    bool deleted = false;
    try {
        co_await _services.cloud().getWorkorderService().deleteWorkorder(workorder.id);
        deleted = true;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("删除工单失败: "), e, WithStack::yes);
    }
    // If the page was closed during the request, the deletion still counts, but there is no list
    // to reload and nowhere to show a toast.
    if (!self)
        co_return;
    const auto& t = l10n::AppL10n::of();
    if (deleted) {
        showToast(this, t.workorderDeleted(), _services.clock(), ToastKind::success);
        _refreshPaging();
    } else {
        showToast(this, t.workorderDeleteFailed(), _services.clock(), ToastKind::failure);
    }
}

// ---- drawing --------------------------------------------------------------------------------

void WorkorderListPage::_syncCards()
{
    QListView* view = _list->list();
    QAbstractItemModel* model = view->model();
    const bool deletable = canDeleteWorkorder();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        auto* card = qobject_cast<WorkorderCard*>(view->indexWidget(index));
        // A card stays if it has a delete button exactly when the user may delete. After more rows
        // load, only those get cards; when the right changes, every row gets a new one.
        if (card && (card->deleteButton() != nullptr) == deletable)
            continue;
        card = new WorkorderCard(_pagingController->itemAt(row), deletable);
        // The handlers keep their own copy of the order rather than a row number, so a click still
        // means this order after rows have moved.
        const cloud::Workorder order = card->view().workorder;
        connect(card, &WorkorderCard::tapped, this, [this, order] { launch(openDetail(order), QStringLiteral("open a work order")); });
        connect(card, &WorkorderCard::deleteClicked, this,
                [this, order] { launch(deleteWorkorder(order), QStringLiteral("delete a work order")); });
        // The view takes ownership of the card and disposes of the one it replaces, so the old
        // card is not deleted here.
        view->setIndexWidget(index, card);
    }
}

void WorkorderListPage::_retranslate()
{
    const auto& t = l10n::AppL10n::of();
    _bar->setTitle(t.workOrders());
    _create->setToolTip(t.workorderCreateTitle());
    _search->setPlaceholderText(t.workorderSearchOptions());
    _list->setTexts({t.workorderLoadFailed(), t.workorderNoWorkorders(), {}});
    _buildFilters();
    // The cards' labels follow the language: they are made again.
    QListView* view = _list->list();
    // The cards have to be taken off first: _syncCards keeps a card whose delete button fits, so
    // the old labels would stay.
    for (int row = 0; row < view->model()->rowCount(); ++row)
        view->setIndexWidget(view->model()->index(row, 0), nullptr);
    _syncCards();
}

}  // namespace client
