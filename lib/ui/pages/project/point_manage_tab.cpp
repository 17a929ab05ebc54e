/*
 * Supplies the point-specific parts of AssetRowsTab: how rows are fetched, the texts for failure
 * and emptiness, and the card for one row. The links on a card start the coroutines for editing,
 * creating a work order and deleting, each with its own copy of the row. Deleting asks first, then
 * sends the request and reloads the rows; the other two gather inputs and leave the rest to the
 * editor they open.
 */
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
#include "ui/pages/project/project_routes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace client {

PointManageTab::PointManageTab(AppServices& services, ProjectInfo project, QWidget* parent)
    : AssetRowsTab(services, std::move(project), QStringLiteral("point tab"), parent)
{
    // Started here and not in the base constructor, because virtual calls made there would not yet
    // reach this class's overrides.
    _startLoad();
}

// Not a coroutine itself: it returns the loader's task as it is, so waiting for it and handling
// its errors falls to whoever awaits it.
QCoro::Task<AssetLoad<AssetMonitoringPointItem>> PointManageTab::_fetch()
{
    return loadAssetPoints(_services.cloud(), _project.id);
}

QString PointManageTab::_failedText() const
{
    return l10n::AppL10n::of().assetLoadPointsFailed();
}

// Tells a keyword that matches nothing apart from a project that has no points.
QString PointManageTab::_emptyText(bool filtering) const
{
    const auto& t = l10n::AppL10n::of();
    return filtering ? t.assetNoMatchingPoints() : t.noMonitoringPoints();
}

// Takes the row by value, so that it lives in the coroutine's frame across the waits. The tab may
// be destroyed during either wait, so `guard` is checked after each one before `this` is used
// again.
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
        // A cancellation goes on to the caller and shows no failure toast.
        throw;
    } catch (const std::exception& e) {
        if (guard)
            showFailureToast(this, l10n::AppL10n::of().pointDeleteFailed(), e, _services.clock());
        co_return;
    }
    // The request may have succeeded although the tab is gone; then there is nothing left to show
    // or reload.
    if (!guard)
        co_return;
    showToast(this, l10n::AppL10n::of().pointDeleted(), _services.clock(), ToastKind::success);
    co_await loadData();
}

// Nothing is saved here: the draft only prefills the editor with the point's label as title and
// the point as its single reference.
QCoro::Task<> PointManageTab::openCreateWorkorder(AssetMonitoringPointItem row)
{
    WorkorderSaveDraft draft;
    draft.title = row.point.label;
    draft.refs.append(WorkorderRefSelection{QStringLiteral("POINT"), row.point.id.id(), row.point.label, {}});
    co_await _openWorkorderEditor(std::move(draft));
}

// The two ids go as JSON and the full project and point as the typed context; both must describe
// the same point.
QCoro::Task<> PointManageTab::handleEdit(AssetMonitoringPointItem row)
{
    shell::ScreenInputs inputs;
    inputs.json["projectId"] = str(_project.id.id());
    inputs.json["pointId"] = str(row.point.id.id());
    inputs.context = PointEditorInputs{_project, row.point};
    co_await _openEditor(QStringLiteral("monitoring_point_editor"), std::move(inputs));
}

// The card is returned without a parent, so the caller has to take it over. Its labels, links and
// tags belong to the card and go with it.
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
    // A channel key of "-" stands for no target, so the device is shown without a suffix; another
    // key, say "ch1", is passed through assetTargetSuffix.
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
    // Without fields a dash takes the place of the tags, so the metrics line is not left blank.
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
    // `row` is a reference that may not last until a click, so each handler keeps a copy.
    connect(edit, &QPushButton::clicked, this, [this, row] { launch(handleEdit(row), QStringLiteral("edit point")); });
    connect(workorder, &QPushButton::clicked, this,
            [this, row] { launch(openCreateWorkorder(row), QStringLiteral("point work order")); });
    connect(remove, &QPushButton::clicked, this,
            [this, row] { launch(handleDelete(row), QStringLiteral("delete point")); });
    return card;
}

}  // namespace client
