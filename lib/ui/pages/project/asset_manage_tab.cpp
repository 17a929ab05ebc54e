/*
 * Turns the page's inputs into either a redraw or a load, and opens editor screens on behalf of a
 * tab's cards. A new keyword only calls _rebuild(), while a changed reload count starts loadData()
 * in the background; both functions come from the derived class. An editor that ends with true
 * leads to the same loadData().
 */
#include "ui/pages/project/asset_manage_tab.h"

#include "model/workorder_draft.h"
#include "services/app_services.h"

#include <QEvent>
#include <QVBoxLayout>

namespace client {

AssetManageTab::AssetManageTab(AppServices& services, ProjectInfo project, QString loadName, QWidget* parent)
    : QWidget(parent), _services(services), _project(std::move(project)), _loadName(std::move(loadName))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _list = new AssetManageList([this] { return loadData(); }, services.clock(), this);
    layout->addWidget(_list);
}

void AssetManageTab::_startLoad()
{
    launch(loadData(), _loadName);
}

// The stored count starts at 0, so a first call with 0 starts no load. The keyword is stored
// before a load starts, so the redraws of that load already filter by it.
void AssetManageTab::setInputs(const QString& keyword, int reloadCount)
{
    const bool reload = reloadCount != _reloadCount;
    _reloadCount = reloadCount;
    if (keyword != _keyword) {
        _keyword = keyword;
        _rebuild();
    }
    if (reload)
        _startLoad();
}

Clock& AssetManageTab::_clock() const
{
    return _services.clock();
}

QCoro::Task<> AssetManageTab::_openWorkorderEditor(WorkorderSaveDraft draft)
{
    shell::ScreenInputs inputs;
    inputs.json["workorderId"] = nullptr;
    inputs.json["draft"] = draft.toJson();
    const QString screen = QStringLiteral("workorder_editor");
    (void)co_await shell::screensFor(this).open(this, screen, std::move(inputs));
}

QCoro::Task<> AssetManageTab::_openEditor(QString screen, shell::ScreenInputs inputs)
{
    // The tab may be destroyed while the editor is open, so the guard is tested before loadData()
    // is called on it.
    const LifeGuard guard(this);
    const auto saved = co_await shell::screensFor(this).open(this, screen, std::move(inputs));
    if (guard && saved && saved->toBool())
        co_await loadData();
}

void AssetManageTab::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _rebuild();
    QWidget::changeEvent(event);
}

}  // namespace client
