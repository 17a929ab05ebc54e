#pragma once

// The signed-in user's message inbox: the tabs "Unread" and "All", a list that loads
// ten messages at a time as the user scrolls, a button on each unread message that
// marks it read, and "Clear Unread" for all of them. Logged out it shows a prompt
// instead of the list; every change of the login starts the list over.
//
// Stale answers are dropped: every cancel raises a generation, and a page answer of
// an older one, or one arriving after the screen closed, is never shown.
//
// Unread-tab offsets count what the platform returned on the tab since the last
// start, less the rows marking read removed meanwhile: the platform's unread list
// shrinks by those, so key × 10 would skip as many messages.

#include "ui/pages/notification/notification_view_data.h"
#include "view_models/office/paging_controller.h"

#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace cloud {
class UmsMessageService;
}

namespace client {

class AppBar;
class AppServices;
class LoginState;
class NotificationCard;
class PagedListView;
class PullToRefresh;
class Spinner;

class NotificationPage final : public QWidget {
    Q_OBJECT
public:
    // `services` outlive the page.
    explicit NotificationPage(AppServices& services, QWidget* parent = nullptr);
    ~NotificationPage() override;

    [[nodiscard]] NotificationTab currentTab() const { return _tab; }
    [[nodiscard]] QPushButton* tabButton(NotificationTab tab) const;
    [[nodiscard]] QToolButton* clearUnreadButton() const { return _clearUnread; }
    [[nodiscard]] bool showsClearSpinner() const;
    [[nodiscard]] PagedListView* list() const { return _list; }
    [[nodiscard]] PullToRefresh* pullToRefresh() const { return _pull; }
    [[nodiscard]] const PagingController<NotificationViewData>& paging() const { return *_pagingController; }
    // The logged-out prompt in place of the list.
    [[nodiscard]] bool showsLoginPrompt() const;
    [[nodiscard]] QString loginPromptText() const;
    // The cards shown, in list order.
    [[nodiscard]] QList<NotificationCard*> cards() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QCoro::Task<QList<NotificationViewData>> _fetchPage(int pageKey);
    [[nodiscard]] QCoro::Task<NotificationPageResult> _loadNotificationPage(int pageKey);
    void _cancelPagingRequest();
    // Back to nothing loaded; the list asks for page 0 again once shown.
    void _resetPaging();
    [[nodiscard]] QCoro::Task<> _refreshNotifications();
    [[nodiscard]] QCoro::Task<> _markNotificationAsRead(NotificationViewData row);
    [[nodiscard]] QCoro::Task<> _markAllUnreadAsRead();
    void _selectTab(NotificationTab tab);
    void _onLoginChanged(bool loggedIn);
    // The header, the body and the tab-dependent texts.
    void _sync();
    // A card for every row without one, and the buttons' marking state.
    void _syncCards();
    void _retranslate();

    AppServices& _services;
    LoginState& _login;
    std::unique_ptr<cloud::UmsMessageService> _umsMessageService;
    PagingController<NotificationViewData>* _pagingController;
    NotificationTab _tab = NotificationTab::unread;
    QSet<QString> _marking;
    bool _markAllRunning = false;
    int _requestGeneration = 0;
    qint64 _received = 0;  // unread tab: entries the platform returned since the last start
    qint64 _removed = 0;   // unread tab: rows marking read removed since then

    AppBar* _bar;
    QPushButton* _unreadTab;
    QPushButton* _allTab;
    QToolButton* _clearUnread;
    Spinner* _clearSpinner;
    QStackedWidget* _body;
    PagedListView* _list;
    PullToRefresh* _pull;
    QWidget* _prompt;
    QLabel* _promptText;
};

}  // namespace client
