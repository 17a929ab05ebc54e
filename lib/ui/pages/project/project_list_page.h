#pragma once

// The projects the logged-in user can see, as a grid of cards under a search field.
// Loads when shown (and on refresh, and after an editor saved): each load empties the
// list and appends projects as the stream brings them. Loads carry a generation, so
// only the newest fills the list and no project shows twice. A load that ended on a
// failure shows an error with "Retry" in place of "No related projects"; the
// projects already received stay.
//
// Opens through the screen factory: "project_editor" (awaited; true reloads),
// "project_detail" and "project_alarm_config" (the project as context).

#include "services/project/project_info.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace client {

class AppServices;
class FlowLayout;
class ProjectCard;
class PullToRefresh;

class ProjectListPage final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectListPage(AppServices& services, QWidget* parent = nullptr);

    [[nodiscard]] const QList<ProjectInfo>& projects() const { return _projects; }
    [[nodiscard]] QList<ProjectInfo> filteredProjects() const;
    [[nodiscard]] QList<ProjectCard*> cards() const;
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] QPushButton* addButton() const { return _add; }
    [[nodiscard]] QLabel* emptyLabel() const { return _empty; }
    [[nodiscard]] QWidget* errorView() const { return _error; }
    [[nodiscard]] QPushButton* retryButton() const { return _retry; }
    [[nodiscard]] PullToRefresh* refresher() const { return _refresh; }
    [[nodiscard]] bool isLoading() const { return _loading; }

    // Empties the list and fills it from the project stream.
    QCoro::Task<> loadProjects();
    QCoro::Task<> handleRefresh();
    QCoro::Task<> navigateToSaveProject(std::optional<ProjectInfo> project);
    QCoro::Task<> handleDelete(ProjectInfo project);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _rebuild();
    void _retranslate();
    void _open(const char* screen, const ProjectInfo& project);

    AppServices& _services;
    QList<ProjectInfo> _projects;
    quint64 _generation = 0;
    bool _loading = false;
    bool _failed = false;
    QLabel* _title;
    QLineEdit* _search;
    QPushButton* _add;
    QScrollArea* _scroll;
    QWidget* _grid;
    FlowLayout* _flow;
    QLabel* _empty;
    QWidget* _error;
    QLabel* _errorText;
    QPushButton* _retry;
    PullToRefresh* _refresh;
};

}  // namespace client
