/*
 * Shows a project that is already known and brings it up to date in the background. `_loadProject`
 * runs first and awaits `_loadActiveUnackAlarmCount`; both write their result to the page's fields
 * and call `_show`, which passes the fields on to the bar and the tab.
 */
#include "ui/pages/project/project_detail_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "ui/components/app_bar.h"
#include "ui/components/failure_report.h"
#include "ui/components/toast.h"
#include "ui/pages/project/data_tab.h"
#include "view_models/office/project_alarm_count.h"

#include <QLabel>
#include <QVBoxLayout>

namespace client {

ProjectDetailPage::ProjectDetailPage(AppServices& services, ProjectInfo project, QWidget* parent)
    : QWidget(parent), _services(services), _project(std::move(project))
{
    setObjectName(QStringLiteral("projectDetailPage"));
    setStyleSheet(QStringLiteral("#projectDetailPage { background: white; }"));
    // A plain QWidget subclass paints its style sheet background only with this attribute. The
    // selector by object name keeps the white from spreading to child widgets.
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new AppBar(_project.name, this);
    QFont title = _bar->titleLabel()->font();
    title.setPixelSize(18);
    title.setWeight(QFont::DemiBold);
    _bar->titleLabel()->setFont(title);
    _bar->titleLabel()->setTextFormat(Qt::PlainText);
    column->addWidget(_bar);
    _tab = new DataTab(services, _project, _activeUnackAlarmCount, _reloadCount, this);
    column->addWidget(_tab, 1);
    // Comes last because the coroutine uses `_bar` and `_tab`.
    launch(_loadProject(), QStringLiteral("project detail"));
}

void ProjectDetailPage::_show()
{
    _bar->setTitle(_project.name);
    _tab->setInputs(_project, _activeUnackAlarmCount, _reloadCount);
}

QCoro::Task<> ProjectDetailPage::_loadProject()
{
    const LifeGuard guard(this);
    try {
        ProjectInfo loaded = co_await ProjectInfo::queryById(_services.cloud(), _project.id);
        if (!guard)
            co_return;
        _project = std::move(loaded);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        // Logging needs nothing of the page, so it precedes the guard check.
        logFailure(QStringLiteral("加载项目信息失败: "), e, WithStack::no);
        if (!guard)
            co_return;
        showToast(this, l10n::AppL10n::of().loadProjectFailed(), _services.clock());
    }
    // Reached after success and failure alike. The tab first gets count 1 with 0 alarms, then
    // count 1 again with the loaded number.
    ++_reloadCount;
    _show();
    co_await _loadActiveUnackAlarmCount();
    if (guard)
        Q_EMIT loaded();
}

// Ordinary failures end here, so the caller still goes on to emit `loaded`.
QCoro::Task<> ProjectDetailPage::_loadActiveUnackAlarmCount()
{
    const LifeGuard guard(this);
    try {
        const qint64 count = co_await loadActiveUnackAlarmCount(_services.cloud(), _project.id);
        if (!guard)
            co_return;
        _activeUnackAlarmCount = count;
        _show();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("加载告警失败: "), e, WithStack::no);
        if (guard)
            showToast(this, l10n::AppL10n::of().loadAlarmsFailed(), _services.clock());
    }
}

}  // namespace client
