#pragma once

// The cloud alarms of one project, newest first, twenty a page: severity and status
// menus (ACTIVE_UNACK at first), a search applied 320 ms after the last keystroke,
// pull-to-refresh (F5 too) that waits at most 10 s for the first page, and one
// AlarmCard with its actions per alarm. "Alarm Notification Config" opens the
// project's contacts page ("alarm_contacts") and reloads nothing when it closes.
//
// Every reload raises a generation and cancels the running request: a page asked for
// before it (a slow page 0 overtaken by a filter change) is dropped when it comes.

#include "services/project/project_info.h"
#include "view_models/alarm/alarm_center_query.h"
#include "view_models/office/debounced_search.h"
#include "view_models/office/paging_controller.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace client {

class AlarmCard;
class AppBar;
class AppServices;
class PagedListView;
class PullToRefresh;

class AlarmCenterPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshCapMs = 10'000;

    // Only the project's asset id is used, and handed on to the contacts page.
    AlarmCenterPage(AppServices& services, ProjectInfo project, QWidget* parent = nullptr);
    ~AlarmCenterPage() override;

    [[nodiscard]] AppBar* appBar() const { return _bar; }
    // Drop-down menus: "All" first, then the options in the order of the filters.
    [[nodiscard]] QToolButton* severityMenuButton() const { return _severityMenu; }
    [[nodiscard]] QToolButton* statusMenuButton() const { return _statusMenu; }
    [[nodiscard]] QPushButton* contactsButton() const { return _contacts; }
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] PagedListView* list() const { return _list; }
    [[nodiscard]] PullToRefresh* pullToRefresh() const { return _pull; }
    [[nodiscard]] const PagingController<cloud::AlarmInfo>& paging() const { return *_pagingController; }
    [[nodiscard]] const AlarmCenterFilters& filters() const { return _filters; }
    // The cards shown, in list order.
    [[nodiscard]] QList<AlarmCard*> cards() const;

private:
    struct AlarmPageResult {
        QList<cloud::AlarmInfo> items;
        bool hasNext = false;
    };

    [[nodiscard]] QCoro::Task<QList<cloud::AlarmInfo>> _fetchPage(int pageKey);
    [[nodiscard]] QCoro::Task<AlarmPageResult> _loadAlarmPage(int pageKey);
    void _cancelPagingRequest();
    void _refreshPaging();
    void _chooseSeverity(std::optional<cloud::AlarmSeverity> severity);
    void _chooseStatus(std::optional<cloud::AlarmStatus> status);
    QCoro::Task<> _openContacts();
    void _syncMenus();
    void _syncCards();

    AppServices& _services;
    ProjectInfo _project;
    AlarmCenterFilters _filters;
    int _requestGeneration = 0;
    PagingController<cloud::AlarmInfo>* _pagingController;
    DebouncedSearch _searchDebounce;

    AppBar* _bar;
    QToolButton* _severityMenu;
    QToolButton* _statusMenu;
    QPushButton* _contacts;
    QLineEdit* _search;
    PagedListView* _list;
    PullToRefresh* _pull;
};

}  // namespace client
