/*
 * Keeps the loaded projects in `_projects` and draws those matching the search text as cards. A
 * load appends projects one at a time as they arrive, and `_rebuild` recreates the cards after
 * each change of the list, the search text or the language. `_loading` and `_failed` decide which
 * of the grid, the empty text and the error block is visible. Card signals lead to other screens
 * or to deletion; a saved edit loads the list again, while a deletion only takes out the one
 * entry.
 */
#include "ui/pages/project/project_list_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/asset_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "services/project/project_search.h"
#include "ui/components/flow_layout.h"
#include "ui/components/pull_to_refresh.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/project/project_card.h"
#include "ui/shell/screen_factory.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client {

namespace {

// Gives the id and name as JSON and the whole project as the context, so the opened screen can
// start from the loaded data.
shell::ScreenInputs inputsOf(const ProjectInfo& project)
{
    shell::ScreenInputs inputs;
    inputs.json["projectId"] = str(project.id.id());
    inputs.json["name"] = str(project.name);
    inputs.context = project;
    return inputs;
}

}  // namespace

ProjectListPage::ProjectListPage(AppServices& services, QWidget* parent) : QWidget(parent), _services(services)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(_scroll);

    auto* body = new QWidget(_scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    _title = new QLabel(body);
    _title->setAlignment(Qt::AlignCenter);
    QFont bold = _title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    _title->setFont(bold);
    column->addWidget(_title);

    auto* row = new QHBoxLayout;
    _search = new QLineEdit(body);
    _search->setClearButtonEnabled(true);
    _add = new QPushButton(body);
    _add->setFixedSize(88, 36);
    _add->setDefault(true);
    row->addWidget(_search, 1);
    row->addWidget(_add);
    column->addLayout(row);

    _grid = new QWidget(body);
    _flow = new FlowLayout(_grid, 8);
    _flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_grid);

    _empty = new QLabel(body);
    _empty->setAlignment(Qt::AlignCenter);
    column->addWidget(_empty);

    _error = new QWidget(body);
    auto* errorColumn = new QVBoxLayout(_error);
    _errorText = new QLabel(_error);
    _errorText->setAlignment(Qt::AlignCenter);
    _retry = new QPushButton(_error);
    errorColumn->addWidget(_errorText);
    errorColumn->addWidget(_retry, 0, Qt::AlignHCenter);
    column->addWidget(_error);
    column->addStretch();
    _scroll->setWidget(body);

    _refresh = new PullToRefresh(_scroll, [this] { return handleRefresh(); }, &_services.clock());
    _refresh->bindShortcut(this);

    // Searching filters what is already loaded and sends no request.
    connect(_search, &QLineEdit::textChanged, this, [this] { _rebuild(); });
    connect(_add, &QPushButton::clicked, this,
            [this] { launch(navigateToSaveProject(std::nullopt), QStringLiteral("new project")); });
    connect(_retry, &QPushButton::clicked, this, [this] { launch(loadProjects(), QStringLiteral("project list")); });

    // The labels and buttons above were created without text and get it here. `_rebuild` and the
    // load follow once the widgets they use exist.
    _retranslate();
    _rebuild();
    launch(loadProjects(), QStringLiteral("project list"));
}

QList<ProjectInfo> ProjectListPage::filteredProjects() const
{
    return filterProjects(_projects, _search->text(), l10n::AppL10n::of());
}

QList<ProjectCard*> ProjectListPage::cards() const
{
    // The cards are direct children of `_grid`, so the search need not descend into their own
    // widgets.
    return _grid->findChildren<ProjectCard*>(QString(), Qt::FindDirectChildrenOnly);
}

// Each call takes a new generation number, which makes an earlier load that is still running
// stale. If load 1 is waiting when a refresh starts load 2, the projects and the end result of
// load 1 are dropped and cannot mix into the new list.
QCoro::Task<> ProjectListPage::loadProjects()
{
    const quint64 generation = ++_generation;
    const LifeGuard guard(this);
    _projects.clear();
    _loading = true;
    _failed = false;
    _rebuild();
    // The guard is tested first: once the page is gone, `_generation` must not be read.
    const auto current = [this, guard, generation] { return guard.alive() && generation == _generation; };
    ProjectInfo::Listener listener = [this, current](const ProjectInfo& project) {
        if (!current())
            return false;
        _projects.append(project);
        // Rebuilding for each project shows the cards while the rest is still loading.
        _rebuild();
        return true;
    };
    cloud::EntityQueryService& queries = _services.cloud().getEntityQueryService();
    const ProjectStreamEnd end = co_await ProjectInfo::loadProjects(queries, std::move(listener));
    if (!current())
        co_return;
    _loading = false;
    // A failed load keeps the projects that arrived before it broke off, so cards and the error
    // block can be visible together.
    _failed = end == ProjectStreamEnd::failed;
    _rebuild();
}

QCoro::Task<> ProjectListPage::handleRefresh()
{
    const LifeGuard guard(this);
    co_await loadProjects();
    if (guard)
        showToast(this, l10n::AppL10n::of().projectListRefreshed(), _services.clock());
}

QCoro::Task<> ProjectListPage::navigateToSaveProject(std::optional<ProjectInfo> project)
{
    const LifeGuard guard(this);
    shell::ScreenInputs inputs;
    // A null id stands for a new project, otherwise the id names the one to edit.
    inputs.json["projectId"] = project ? Json(str(project->id.id())) : Json(nullptr);
    const QString screen = QStringLiteral("project_editor");
    const auto result = co_await shell::screensFor(this).open(this, screen, std::move(inputs));
    // Only an answer of true loads the list again; no answer or false leaves it as it is.
    if (guard && result && result->toBool())
        co_await loadProjects();
}

// The project must be taken by value: it comes from a card that `_rebuild` deletes, and its name
// is still needed for the last toast. The entry is removed only after the request has succeeded.
QCoro::Task<> ProjectListPage::handleDelete(ProjectInfo project)
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    ConfirmRequest request;
    request.title = t.deleteProjectTitle();
    request.message = t.deleteProjectText(project.name);
    request.confirmText = t.projectDelete();
    request.danger = true;
    const bool yes = co_await dialogsFor(this).confirm(this, request);
    if (!yes || !guard)
        co_return;
    try {
        const QString id = project.id.id();
        co_await _services.cloud().getAssetService().deleteAsset(id);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        if (guard)
            showToast(this, l10n::AppL10n::of().deleteProjectFailed(), _services.clock());
        co_return;
    }
    if (!guard)
        co_return;
    // Taking out the entry with this id updates the view without another load, and the search text
    // stays in force.
    _projects.removeIf([&project](const ProjectInfo& p) { return p.id.id() == project.id.id(); });
    _rebuild();
    showToast(this, l10n::AppL10n::of().projectDeleted(project.name), _services.clock());
}

// The screen's answer is not looked at, so returning from it does not reload the list. The screen
// name also serves as the name of the launched task.
void ProjectListPage::_open(const char* screen, const ProjectInfo& project)
{
    launch(shell::screensFor(this).open(this, QString::fromLatin1(screen), inputsOf(project)),
           QString::fromLatin1(screen));
}

// Throws away the cards and builds new ones, so pointers taken from `cards()` are invalid
// afterwards.
void ProjectListPage::_rebuild()
{
    // Deleted at once, not with deleteLater: otherwise the old cards would stay in the grid beside
    // the new ones until the event loop ran. `cards()` returns a separate list, so the loop does
    // not depend on the shrinking child list.
    for (ProjectCard* card : cards())
        delete card;
    const QList<ProjectInfo> shown = filteredProjects();
    for (const ProjectInfo& project : shown) {
        auto* card = new ProjectCard(project, _services.floorPlanImages(), _grid);
        // `card` is the sender as well, so the connection ends with it and the pointer is valid
        // whenever the handler starts.
        connect(card, &ProjectCard::opened, this, [this, card] { _open("project_detail", card->project()); });
        connect(card, &ProjectCard::alarmConfigRequested, this,
                [this, card] { _open("project_alarm_config", card->project()); });
        connect(card, &ProjectCard::editRequested, this, [this, card] {
            launch(navigateToSaveProject(card->project()), QStringLiteral("edit project"));
        });
        connect(card, &ProjectCard::deleteRequested, this,
                [this, card] { launch(handleDelete(card->project()), QStringLiteral("delete project")); });
        _flow->addWidget(card);
    }
    _grid->setVisible(!shown.isEmpty());
    _error->setVisible(_failed);
    // The empty text waits for the load to end. During a load with nothing received yet all three
    // parts are hidden; a search without a match shows it once loading is over.
    _empty->setVisible(shown.isEmpty() && !_failed && !_loading);
}

void ProjectListPage::_retranslate()
{
    const auto& t = l10n::AppL10n::of();
    _title->setText(t.myProjects());
    _search->setPlaceholderText(t.projectSearch());
    _add->setText(t.projectAdd());
    _empty->setText(t.noRelatedProjects());
    _errorText->setText(t.projectsLoadFailed());
    _retry->setText(t.kitRetry());
}

void ProjectListPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        _retranslate();
        // The cards take their "no image" text when they are created, and the filter is given the
        // language's texts too, so both have to be done again.
        _rebuild();
    }
    QWidget::changeEvent(event);
}

}  // namespace client
