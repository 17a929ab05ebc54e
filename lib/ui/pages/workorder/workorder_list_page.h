#pragma once

// The platform's work orders for a logged-in user, newest first, 20 a page as the
// user scrolls: a debounced search, a status menu (unclosed ones at first) and a
// type menu, pull-to-refresh, a card per work order that opens its detail, and a
// delete button on every card for the roles that may delete.
//
// Every restart of the list raises a generation; a page answer of an older one, or
// one arriving after the page closed, is dropped. The list starts over after every
// return from a detail and after the editor saved.

#include "cloud/model/user.h"
#include "cloud/model/workorder_view.h"
#include "view_models/office/debounced_search.h"
#include "view_models/office/paging_controller.h"
#include "view_models/workorder/workorder_list_query.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QToolButton;

namespace client {

class AppBar;
class AppServices;
class PagedListView;
class PullToRefresh;
class WorkorderCard;

class WorkorderListPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshCapMs = 10'000;

    // `services` outlive the page.
    explicit WorkorderListPage(AppServices& services, QWidget* parent = nullptr);
    ~WorkorderListPage() override;

    [[nodiscard]] const WorkorderListFilters& filters() const { return _filters; }
    [[nodiscard]] const PagingController<cloud::WorkorderView>& paging() const { return *_pagingController; }
    [[nodiscard]] PagedListView* list() const { return _list; }
    [[nodiscard]] PullToRefresh* pullToRefresh() const { return _pull; }
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] QToolButton* statusMenuButton() const { return _statusMenu; }
    [[nodiscard]] QToolButton* typeMenuButton() const { return _typeMenu; }
    [[nodiscard]] QToolButton* createButton() const { return _create; }
    // The cards shown, in list order.
    [[nodiscard]] QList<WorkorderCard*> cards() const;
    [[nodiscard]] bool canDeleteWorkorder() const;

    // What a choice in the status or type menu does (the empty value: none).
    void chooseStatus(const QString& value);
    void chooseType(const QString& value);
    QCoro::Task<> openDetail(cloud::Workorder workorder);
    QCoro::Task<> openCreatePage();
    QCoro::Task<> deleteWorkorder(cloud::Workorder workorder);
    QCoro::Task<> refreshWorkorders();

protected:
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QCoro::Task<QList<cloud::WorkorderView>> _fetchPage(int pageKey);
    void _refreshPaging();
    QCoro::Task<> _loadCurrentUser();
    void _onSearchApplied(const QString& keyword);
    void _buildFilters();
    void _syncCards();
    void _retranslate();

    AppServices& _services;
    PagingController<cloud::WorkorderView>* _pagingController;
    DebouncedSearch _debounce;
    WorkorderListFilters _filters;
    std::optional<cloud::User> _currentUser;
    int _generation = 0;

    AppBar* _bar;
    QToolButton* _create;
    QLineEdit* _search;
    QToolButton* _statusMenu;
    QToolButton* _typeMenu;
    PagedListView* _list;
    PullToRefresh* _pull;
};

}  // namespace client
