/*
 * Shows the inbox as a paged list of cards under an unread and an all tab, or a login prompt when
 * logged out. The paging controller asks _fetchPage() for rows; its changes run _sync() for tabs
 * and buttons, and the model's signals run _syncCards() for the cards. Marking one or all messages
 * read waits for the service, then changes the loaded pages directly. _requestGeneration,
 * _received and _removed tie these together: the first discards replies that a reset or an edit
 * has overtaken, the other two place the next unread request.
 */
#include "ui/pages/notification/notification_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/login_state.h"
#include "cloud/service/ums_message_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "ui/components/app_bar.h"
#include "ui/components/centred_column.h"
#include "ui/components/failure_report.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/paged_list_view.h"
#include "ui/components/pull_to_refresh.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/spinner.h"
#include "ui/components/toast.h"
#include "ui/pages/notification/notification_card.h"
#include "view_models/office/reload_wait.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kMaxWidth = 760;
constexpr int kIconSide = 18;

using Row = NotificationViewData;

QPixmap broom(const QColor& ink)
{
    return paintGlyph(kIconSide, ink, [](QPainter& p) {
        p.drawLine(QPointF(17, 3), QPointF(12.5, 11));
        p.drawPolygon(QPolygonF({QPointF(8, 11), QPointF(17, 11), QPointF(18, 20), QPointF(5, 20)}));
        p.drawLine(QPointF(9.5, 15), QPointF(9, 20));
        p.drawLine(QPointF(13.5, 15), QPointF(14, 20));
    });
}

QString tabName(NotificationTab tab)
{
    return tab == NotificationTab::unread ? QStringLiteral("未读") : QStringLiteral("全部");
}

}  // namespace

NotificationPage::NotificationPage(AppServices& services, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _login(services.login()),
      _umsMessageService(std::make_unique<cloud::UmsMessageService>(services.cloud().getZivService()))
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    _pagingController =
        new PagingController<Row>([this](int key) { return _fetchPage(key); }, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(QString(), this);
    outer->addWidget(_bar);
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(16, 8, 16, 12);
    outer->addLayout(centre, 1);
    auto* layout = addCentredColumn(centre, this, kMaxWidth, 12);
    QWidget* column = layout->parentWidget();

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    _unreadTab = new QPushButton(column);
    _unreadTab->setObjectName(QStringLiteral("inboxUnreadTab"));
    _allTab = new QPushButton(column);
    _allTab->setObjectName(QStringLiteral("inboxAllTab"));
    for (QPushButton* tab : {_unreadTab, _allTab}) {
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setFocusPolicy(Qt::TabFocus);
        tabs->addWidget(tab, 1);
    }
    header->addLayout(tabs, 1);
    _clearSpinner = new Spinner(14, palette().color(QPalette::Highlight), 2, &services.clock(), column);
    _clearSpinner->hide();
    header->addWidget(_clearSpinner);
    _clearUnread = new QToolButton(column);
    _clearUnread->setObjectName(QStringLiteral("inboxClearUnread"));
    _clearUnread->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _clearUnread->setAutoRaise(true);
    header->addWidget(_clearUnread);
    layout->addLayout(header);

    _body = new QStackedWidget(column);
    layout->addWidget(_body, 1);
    auto* model = new PagedItemsModel<Row>(
        *_pagingController,
        [](const Row&, int role) {
            // The width follows the list's: rows never scroll sideways.
            return role == Qt::SizeHintRole ? QVariant(QSize(1, NotificationCard::kHeight)) : QVariant();
        },
        this);
    const auto& t = l10n::AppL10n::of();
    _list = new PagedListView(*_pagingController, model, {t.inboxLoadFailed(), t.inboxNoUnread(), {}},
                              &services.clock(), _body);
    _list->list()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _list->showAsCards();
    // The order matters to _sync(): the list is added first and is index 0, the login prompt
    // second and is index 1.
    _body->addWidget(_list);
    _pull = new PullToRefresh(
        _list->list(), [this]() -> QCoro::Task<> { return _refreshNotifications(); }, &services.clock());
    _pull->bindShortcut(_list);

    auto* promptArea = new QScrollArea(_body);
    promptArea->setWidgetResizable(true);
    promptArea->setFrameShape(QFrame::NoFrame);
    _prompt = new QWidget(promptArea);
    auto* prompt = new QVBoxLayout(_prompt);
    prompt->addStretch(1);
    prompt->addWidget(glyphLabel(Glyph::info, 48, palette().color(QPalette::PlaceholderText), _prompt), 0,
                      Qt::AlignCenter);
    _promptText = new QLabel(_prompt);
    _promptText->setTextFormat(Qt::PlainText);
    _promptText->setAlignment(Qt::AlignCenter);
    prompt->addWidget(_promptText);
    prompt->addStretch(1);
    promptArea->setWidget(_prompt);
    _body->addWidget(promptArea);

    connect(_unreadTab, &QPushButton::clicked, this, [this] { _selectTab(NotificationTab::unread); });
    connect(_allTab, &QPushButton::clicked, this, [this] { _selectTab(NotificationTab::all); });
    connect(_clearUnread, &QToolButton::clicked, this,
            [this] { launch(_markAllUnreadAsRead(), QStringLiteral("clear unread messages")); });
    connect(_pagingController, &PagingState::changed, this, &NotificationPage::_sync);
    connect(model, &QAbstractItemModel::rowsInserted, this, &NotificationPage::_syncCards);
    // A reset makes the view drop its index widgets, so the cards are built again; for inserted
    // rows only the missing ones are.
    connect(model, &QAbstractItemModel::modelReset, this, &NotificationPage::_syncCards);
    connect(&_login, &LoginState::valueChanged, this, &NotificationPage::_onLoginChanged);
    // Sets the first texts as well as later ones, so it must come after the widgets that it and
    // _sync() touch.
    _retranslate();
}

NotificationPage::~NotificationPage() = default;

QPushButton* NotificationPage::tabButton(NotificationTab tab) const
{
    return tab == NotificationTab::unread ? _unreadTab : _allTab;
}

bool NotificationPage::showsClearSpinner() const
{
    // isHidden() tells whether the spinner itself was hidden, so the answer holds even while the
    // page is not on screen.
    return !_clearSpinner->isHidden();
}

bool NotificationPage::showsLoginPrompt() const
{
    return _body->currentWidget() != _list;
}

QString NotificationPage::loginPromptText() const
{
    return _promptText->text();
}

QList<NotificationCard*> NotificationPage::cards() const
{
    return _list->rowWidgets<NotificationCard>();
}

void NotificationPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

// ---- loading ----------------------------------------------------------------------------

QCoro::Task<QList<Row>> NotificationPage::_fetchPage(int pageKey)
{
    // Taken before the wait: `self` shows whether the page still exists, `generation` whether a
    // reset or an edit has overtaken this request, and `tab` names the tab asked for in the log
    // even if the page is gone.
    QPointer<NotificationPage> self(this);
    const int generation = _requestGeneration;
    const NotificationTab tab = _tab;
    NotificationPageResult result;
    std::exception_ptr failure;
    try {
        result = co_await _loadNotificationPage(pageKey);
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("NotificationPage._fetchPage failed, pageKey: %1, tab: %2, error: ")
                       .arg(pageKey)
                       .arg(tabName(tab)),
                   e, WithStack::yes);
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    // A late reply returns no rows and leaves the counters and the next-page flag alone, as they
    // may already belong to a newer request.
    if (!self || generation != _requestGeneration)
        co_return {};
    // Adds the page's received count, not the number of rows, since messages without an id are
    // dropped from the rows but still take up places in the inbox.
    _received += result.received;
    _pagingController->setHasNextPage(result.hasMore);
    co_return result.rows;
}

QCoro::Task<NotificationPageResult> NotificationPage::_loadNotificationPage(int pageKey)
{
    if (!_login.value())
        co_return NotificationPageResult{};
    const bool unreadOnly = _tab == NotificationTab::unread;
    // Messages marked read leave the server's unread list, so later ones move up: with 20 received
    // and 3 removed the next page starts at 17, where 20 would skip three. The full list does not
    // shrink that way, so there the page key gives the offset.
    const qint64 offset = unreadOnly ? _received - _removed : qint64(pageKey) * cloud::kInboxPageSize;
    // Nothing of this page is touched after the wait: it may have closed.
    const cloud::UmsInboxPage page = co_await _umsMessageService->getMyInbox(offset, unreadOnly);
    NotificationPageResult result;
    const auto& table = l10n::AppL10n::of();
    for (const cloud::UmsInboxItem& entry : page.items) {
        Row row = Row::fromInboxItem(entry, table);
        // A message without an id could not be marked read or found again, so it is not listed.
        if (!row.id.isEmpty())
            result.rows.append(std::move(row));
    }
    result.hasMore = page.hasMore;
    result.received = page.received;
    co_return result;
}

void NotificationPage::_cancelPagingRequest()
{
    // The new number makes _fetchPage() discard a reply already on its way, whatever the
    // controller's own cancel does about it.
    ++_requestGeneration;
    _pagingController->cancel();
}

void NotificationPage::_resetPaging()
{
    _cancelPagingRequest();
    // Zeroed before reset(), so that an unread page requested from there on starts at offset 0.
    _received = 0;
    _removed = 0;
    _pagingController->reset();
}

QCoro::Task<> NotificationPage::_refreshNotifications()
{
    if (!_login.value())
        co_return;
    std::function<void()> reload = [this] { _resetPaging(); };
    (void)co_await reloadAndWait(*_pagingController, std::move(reload), _services.clock(), std::nullopt);
}

// ---- marking read -------------------------------------------------------------------------

QCoro::Task<> NotificationPage::_markNotificationAsRead(Row row)
{
    // The row is a copy, since the card may be gone before the answer arrives. Rows already read,
    // without an id or with a request running are passed over, so a double click sends one
    // request.
    if (!row.unread || row.id.isEmpty() || _marking.contains(row.id))
        co_return;
    QPointer<NotificationPage> self(this);
    const QString id = row.id;
    // While the id is in the set, _syncCards() keeps the button of its card disabled; it is taken
    // out again after success and failure alike.
    _marking.insert(id);
    _syncCards();
    bool marked = false;
    try {
        // A false answer marked nothing: the row stays unread.
        marked = co_await _umsMessageService->markRead(id);
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("标记已读失败: "), e, WithStack::no);
    }
    if (!self)
        co_return;
    if (marked) {
        // A page request still running was placed before this message was marked, so its offset or
        // rows may be out of date.
        _cancelPagingRequest();
        // The tab is read after the wait: what matters is the list shown now, not the one the
        // click came from.
        if (_tab == NotificationTab::unread) {
            qint64 removed = 0;
            _pagingController->editPages([&id, &removed](const QList<Row>& page) {
                QList<Row> kept;
                for (const Row& shown : page) {
                    if (shown.id == id)
                        ++removed;
                    else
                        kept.append(shown);
                }
                return kept;
            });
            // Relies on editPages() having run the callback by the time it returns. Only rows
            // taken out of the loaded pages count, which keeps the next unread offset in step with
            // the server.
            _removed += removed;
            _pagingController->clearError();
            // With the last loaded row gone and more on the server, the next page is asked for
            // here, as an empty list leaves nothing to scroll.
            if (_pagingController->itemCount() == 0 && _pagingController->hasNextPage())
                _pagingController->requestNextPage();
        } else {
            // On the all tab the row keeps its place, so positions and later offsets do not
            // change; it is only replaced by its copyWith().
            _pagingController->editPages([&id](const QList<Row>& page) {
                QList<Row> edited = page;
                for (Row& shown : edited) {
                    if (shown.id == id)
                        shown = shown.copyWith();
                }
                return edited;
            });
        }
    } else {
        showToast(this, l10n::AppL10n::of().inboxMarkReadFailed(), _services.clock(), ToastKind::failure);
    }
    _marking.remove(id);
    _syncCards();
}

QCoro::Task<> NotificationPage::_markAllUnreadAsRead()
{
    if (_markAllRunning || !_login.value())
        co_return;
    QPointer<NotificationPage> self(this);
    ConfirmRequest ask;
    // Works on the request passed in, not on `ask`, which is moved into the dialog call; it is run
    // once here for the first texts.
    ask.retranslate = [](ConfirmRequest& request) {
        const auto& t = l10n::AppL10n::of();
        request.title = t.inboxClearTitle();
        request.message = t.inboxClearMessage();
    };
    ask.retranslate(ask);
    const bool yes = co_await dialogsFor(this).confirm(this, std::move(ask));
    if (!yes || !self)
        co_return;
    // Set only after consent, so the spinner does not run behind the question and a refusal leaves
    // nothing to undo.
    _markAllRunning = true;
    _sync();
    bool cleared = false;
    try {
        (void)co_await _umsMessageService->markAllRead();
        cleared = true;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("清除未读失败: "), e, WithStack::no);
    }
    if (!self)
        co_return;
    const auto& t = l10n::AppL10n::of();
    if (cleared) {
        _cancelPagingRequest();
        if (_tab == NotificationTab::unread) {
            // Clearing leaves nothing for this tab to show, so the list is emptied on the spot and
            // told that no page follows, which saves a request.
            _received = 0;
            _removed = 0;
            _pagingController->replacePages({}, {});
            _pagingController->setHasNextPage(false);
            _pagingController->clearError();
        } else {
            _pagingController->editPages([](const QList<Row>& page) {
                QList<Row> edited = page;
                for (Row& shown : edited)
                    shown = shown.copyWith();
                return edited;
            });
        }
        showToast(this, t.inboxCleared(), _services.clock(), ToastKind::success);
    } else {
        showToast(this, t.inboxClearFailed(), _services.clock(), ToastKind::failure);
    }
    _markAllRunning = false;
    _sync();
}

// ---- tabs and login -----------------------------------------------------------------------

void NotificationPage::_selectTab(NotificationTab tab)
{
    // Switching is refused while a page loads, and a click on the current tab does not reload it.
    if (tab == _tab || _pagingController->isLoading())
        return;
    // Set before _resetPaging(), because _loadNotificationPage() reads _tab to choose the offset
    // and the filter.
    _tab = tab;
    _sync();
    _resetPaging();
}

void NotificationPage::_onLoginChanged(bool)
{
    // Ids in progress belong to the former login state, so they no longer hold back a button.
    _marking.clear();
    // Logged in or out, the list starts over; logged out it stays hidden and asks nothing.
    _resetPaging();
    _sync();
    _syncCards();
}

// ---- drawing ------------------------------------------------------------------------------

void NotificationPage::_sync()
{
    const auto& t = l10n::AppL10n::of();
    const bool loggedIn = _login.value();
    const bool loading = _pagingController->isLoading();
    _body->setCurrentIndex(loggedIn ? 0 : 1);
    const QColor accent = palette().color(QPalette::Highlight);
    for (QPushButton* button : {_unreadTab, _allTab}) {
        const bool current = (button == _unreadTab) == (_tab == NotificationTab::unread);
        // Padding 7 without a border and padding 6 with a 1px border take up the same room, so the
        // tabs do not jump on a switch.
        button->setStyleSheet(current ? QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                       " border-radius: 6px; padding: 7px; font-weight: bold; }")
                                            .arg(accent.name())
                                      : QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 6px;"
                                                       " padding: 6px; }")
                                            .arg(accent.name()));
        button->setProperty("current", current);
    }
    _clearUnread->setEnabled(loggedIn && !loading && !_markAllRunning);
    _clearSpinner->setVisible(_markAllRunning);
    _clearUnread->setIcon(_markAllRunning ? QIcon() : QIcon(broom(accent)));
    _list->setEmptyText(_tab == NotificationTab::unread ? t.inboxNoUnread() : t.inboxNoMessages());
}

void NotificationPage::_syncCards()
{
    QListView* view = _list->list();
    QAbstractItemModel* model = view->model();
    // Cards are made only for rows lacking one; an existing card gets just its button state, since
    // it holds its own copy of the row.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const Row& item = _pagingController->itemAt(row);
        auto* card = qobject_cast<NotificationCard*>(view->indexWidget(index));
        if (!card) {
            card = new NotificationCard(item, _marking.contains(item.id));
            // The row is taken from the card at the click; the view owns the card, and the
            // connection ends with it.
            connect(card, &NotificationCard::markReadClicked, this, [this, card] {
                launch(_markNotificationAsRead(card->row()), QStringLiteral("mark a message read"));
            });
            view->setIndexWidget(index, card);
        } else {
            card->setMarking(_marking.contains(item.id));
        }
    }
}

void NotificationPage::_retranslate()
{
    const auto& t = l10n::AppL10n::of();
    _bar->setTitle(t.messageCenter());
    _unreadTab->setText(t.inboxUnreadTab());
    _allTab->setText(t.inboxAllTab());
    _clearUnread->setText(t.inboxClearUnread());
    _promptText->setText(t.inboxLogInToView());
    _list->setTexts({t.inboxLoadFailed(), _tab == NotificationTab::unread ? t.inboxNoUnread() : t.inboxNoMessages(), {}});
    // The cards' button texts and times follow the language: they are made again.
    QListView* view = _list->list();
    // Setting no widget removes the card, so _syncCards() finds the row bare and builds it in the
    // new language.
    for (int row = 0; row < view->model()->rowCount(); ++row)
        view->setIndexWidget(view->model()->index(row, 0), nullptr);
    _syncCards();
    _sync();
}

}  // namespace client
