#include "ui/pages/project/point_manage_tab.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/asset_service.h"
#include "cloud/thingsboard_client.h"
#include "model/workorder_draft.h"
#include "services/app_services.h"
#include "ui/components/failure_report.h"
#include "ui/components/flow_layout.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/project/asset_manage_list.h"
#include "ui/pages/project/project_routes.h"
#include "ui/shell/screen_factory.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

PointManageTab::PointManageTab(AppServices& services, ProjectInfo project, QWidget* parent)
    : QWidget(parent), _services(services), _project(std::move(project))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _list = new AssetManageList([this] { return loadData(); }, services.clock(), this);
    layout->addWidget(_list);
    launch(loadData(), QStringLiteral("point tab"));
}

void PointManageTab::setInputs(const QString& keyword, int reloadCount)
{
    const bool reload = reloadCount != _reloadCount;
    _reloadCount = reloadCount;
    if (keyword != _keyword) {
        _keyword = keyword;
        _rebuild();
    }
    if (reload)
        launch(loadData(), QStringLiteral("point tab"));
}

QCoro::Task<> PointManageTab::loadData()
{
    const int load = ++_loadCount;
    const LifeGuard guard(this);
    _loading = true;
    _rebuild();
    AssetLoad<AssetMonitoringPointItem> result = co_await loadAssetPoints(_services.cloud(), _project.id);
    if (!guard)
        co_return;
    if (result.failed)
        showToast(this, l10n::AppL10n::of().assetLoadPointsFailed(), _services.clock(), ToastKind::failure);
    if (load == _loadCount) {
        _rows = std::move(result.rows);
        _loading = false;
        _rebuild();
    }
    Q_EMIT loadEnded();
}

QCoro::Task<> PointManageTab::handleDelete(AssetMonitoringPointItem row)
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    ConfirmRequest request;
    request.title = t.deletePointTitle();
    request.message = t.deletePointText(row.point.label);
    request.cancelText = t.cancel();
    request.confirmText = t.assetDelete();
    request.danger = true;
    const bool yes = co_await dialogsFor(this).confirm(this, request);
    if (!yes || !guard)
        co_return;
    try {
        const QString id = row.point.id.id();
        co_await _services.cloud().getAssetService().deleteAsset(id);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        if (guard)
            showFailureToast(this, l10n::AppL10n::of().pointDeleteFailed(), e, _services.clock());
        co_return;
    }
    if (!guard)
        co_return;
    showToast(this, l10n::AppL10n::of().pointDeleted(), _services.clock(), ToastKind::success);
    co_await loadData();
}

QCoro::Task<> PointManageTab::openCreateWorkorder(AssetMonitoringPointItem row)
{
    WorkorderSaveDraft draft;
    draft.title = row.point.label;
    draft.refs.append(WorkorderRefSelection{QStringLiteral("POINT"), row.point.id.id(), row.point.label, {}});
    shell::ScreenInputs inputs;
    inputs.json["workorderId"] = nullptr;
    inputs.json["draft"] = draft.toJson();
    const QString screen = QStringLiteral("workorder_editor");
    (void)co_await shell::screensFor(this).open(this, screen, std::move(inputs));
}

QCoro::Task<> PointManageTab::handleEdit(AssetMonitoringPointItem row)
{
    const LifeGuard guard(this);
    shell::ScreenInputs inputs;
    inputs.json["projectId"] = str(_project.id.id());
    inputs.json["pointId"] = str(row.point.id.id());
    inputs.context = PointEditorInputs{_project, row.point};
    const QString screen = QStringLiteral("monitoring_point_editor");
    const auto saved = co_await shell::screensFor(this).open(this, screen, std::move(inputs));
    if (guard && saved && saved->toBool())
        co_await loadData();
}

void PointManageTab::_rebuild()
{
    const auto& t = l10n::AppL10n::of();
    if (_loading && _rows.isEmpty()) {
        _list->showLoading();
        return;
    }
    QList<QWidget*> cards;
    for (const AssetMonitoringPointItem& row : filtered())
        cards.append(_buildCard(row));
    _list->showCards(cards, _keyword.isEmpty() ? t.noMonitoringPoints() : t.assetNoMatchingPoints());
}

QWidget* PointManageTab::_buildCard(const AssetMonitoringPointItem& row)
{
    const auto& t = l10n::AppL10n::of();
    auto* card = new AssetCard;
    card->setObjectName(QStringLiteral("pointCard"));
    card->setCursor(Qt::ArrowCursor);
    auto* label = assetText(row.point.label, card);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setObjectName(QStringLiteral("name"));
    card->column()->addWidget(label);
    const QString suffix = row.channelKey == QLatin1String("-") ? QString() : t.assetTargetSuffix(row.channelKey);
    auto* bound = assetText(t.assetBoundDevice(row.deviceName, suffix), card, true);
    bound->setObjectName(QStringLiteral("boundDevice"));
    card->column()->addWidget(bound);

    auto* metrics = new QHBoxLayout;
    metrics->addWidget(assetText(t.assetMetrics(), card, true), 0, Qt::AlignTop);
    auto* tags = new QWidget(card);
    tags->setObjectName(QStringLiteral("metrics"));
    auto* flow = new FlowLayout(tags, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    if (row.point.fields.isEmpty()) {
        flow->addWidget(assetText(QStringLiteral("-"), tags, true));
    } else {
        for (const QString& code : row.point.fields)
            flow->addWidget(assetTag(code, kAssetBrand, 0.1, tags));
    }
    metrics->addWidget(tags, 1);
    card->column()->addLayout(metrics);
    card->column()->addWidget(assetDivider(card));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(assetText(t.assetCreated(formatAssetDate(row.point.createdTime)), card, true), 1);
    auto* edit = assetLink(t.assetEdit(), kAssetBrand, card);
    auto* workorder = assetLink(t.assetCreateWorkorder(), kAssetBrand, card);
    auto* remove = assetLink(t.assetDelete(), kAssetError, card);
    bottom->addWidget(edit);
    bottom->addWidget(workorder);
    bottom->addWidget(remove);
    card->column()->addLayout(bottom);
    connect(edit, &QPushButton::clicked, this, [this, row] { launch(handleEdit(row), QStringLiteral("edit point")); });
    connect(workorder, &QPushButton::clicked, this,
            [this, row] { launch(openCreateWorkorder(row), QStringLiteral("point work order")); });
    connect(remove, &QPushButton::clicked, this,
            [this, row] { launch(handleDelete(row), QStringLiteral("delete point")); });
    return card;
}

void PointManageTab::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _rebuild();
    QWidget::changeEvent(event);
}

}  // namespace client
