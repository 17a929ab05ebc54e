/*
 * Turns project devices into cards and carries out what a card offers. The overrides tell the
 * shared row list how to fetch the devices, which text to show for a failed or empty list, and how
 * a card looks. A press on a card or one of its links launches a coroutine that works on its own
 * copy of the row, so a reload may replace the rows meanwhile. Only unbinding writes to the cloud
 * from here; opening, work orders and editing hand prepared data to other screens.
 */
#include "ui/pages/project/device_manage_tab.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "model/workorder_draft.h"
#include "services/app_services.h"
#include "services/project/monitoring_point.h"
#include "ui/components/failure_report.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/device_home/open_cloud_instrument.h"
#include "ui/device_home/status_icons.h"
#include "view_models/device_status_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace client {

namespace {

QLabel* onlineTag(bool active, QWidget* parent)
{
    const auto& t = l10n::AppL10n::of();
    const QColor ink = active ? kAssetSuccess : kAssetGrey;
    // The dot only online, as the platform's own list shows it.
    const QString text = active ? QStringLiteral("● ") + t.assetOnline() : t.assetOffline();
    return assetTag(text, ink, active ? 0.12 : 0.1, parent);
}

}  // namespace

DeviceManageTab::DeviceManageTab(AppServices& services, ProjectInfo project, QWidget* parent)
    : AssetRowsTab(services, std::move(project), QStringLiteral("device tab"), parent)
{
    // Virtual calls do not reach this class's overrides, such as _fetch(), until the base
    // constructor has finished, so the first load is started from here.
    _startLoad();
}

QCoro::Task<AssetLoad<AssetDeviceItem>> DeviceManageTab::_fetch()
{
    return loadAssetDevices(_services.cloud(), _project.id);
}

QString DeviceManageTab::_failedText() const
{
    return l10n::AppL10n::of().assetLoadDevicesFailed();
}

// A keyword that matches nothing gets a different text from a project without devices.
QString DeviceManageTab::_emptyText(bool filtering) const
{
    const auto& t = l10n::AppL10n::of();
    return filtering ? t.assetNoMatchingDevices() : t.assetNoDevices();
}

QCoro::Task<> DeviceManageTab::navigateToDevice(AssetDeviceItem row)
{
    CloudInstrument device;
    // A row without a cloud id is still passed on, with an empty cloudId next to its serial and
    // name.
    device.cloudId = row.device.id ? row.device.id->id() : QString();
    device.serial = row.serial;
    device.name = row.shownName();
    co_await openCloudInstrument(this, _services, std::move(device), SavedRowMode::keepName,
                                 QStringLiteral("跳转到设备页面失败: "));
}

// Asks first, then deletes the relation from the project to the device and reloads. The device
// itself is not deleted. The row is taken by value because it is still needed after the awaits.
QCoro::Task<> DeviceManageTab::handleUnbind(AssetDeviceItem row)
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    ConfirmRequest request;
    request.title = t.confirmUnbindTitle();
    request.message = t.confirmUnbindText(row.shownName());
    request.cancelText = t.cancel();
    request.confirmText = t.confirm();
    const bool yes = co_await dialogsFor(this).confirm(this, request);
    // The guard has to be tested before the next use of a member, since the tab may be gone once
    // the dialog closes. A row without an id ends here with nothing deleted.
    if (!yes || !guard || !row.device.id)
        co_return;
    try {
        const cloud::DeviceId device = *row.device.id;
        co_await _services.cloud().getEntityRelationService().deleteRelation(
            _project.id, QString::fromLatin1(kContainsRelation), device);
    } catch (const Cancelled&) {
        // A cancelled request goes on to the caller and shows no failure toast.
        throw;
    } catch (const std::exception& e) {
        // Logging does not need the tab, so a failure is recorded even after the tab has closed;
        // only the toast depends on the guard.
        logFailure(QStringLiteral("解绑设备失败: "), e, WithStack::no);
        if (guard)
            showToast(this, l10n::AppL10n::of().unbindFailed(), _services.clock(), ToastKind::failure);
        co_return;
    }
    if (!guard)
        co_return;
    showToast(this, l10n::AppL10n::of().unboundSuccessfully(), _services.clock(), ToastKind::success);
    // The list is fetched again instead of dropping the row locally, so the cards show what the
    // cloud now holds.
    co_await loadData();
}

QCoro::Task<> DeviceManageTab::openCreateWorkorder(AssetDeviceItem row)
{
    WorkorderSaveDraft draft;
    draft.title = row.shownName();
    // Without an id the draft keeps its title but refers to no device.
    if (row.device.id)
        draft.refs.append(WorkorderRefSelection{QStringLiteral("DEVICE"), row.device.id->id(), row.shownName(), {}});
    co_await _openWorkorderEditor(std::move(draft));
}

QCoro::Task<> DeviceManageTab::handleEdit(AssetDeviceItem row)
{
    // The first usable name wins: the trimmed display name, then the label, then the device name.
    // With a display name of two blanks and no label, a device named "TH-01" is edited as "TH-01".
    // A label that is set but empty is passed on empty, and the constructor of DeviceModifyPage
    // replaces a blank text with the device name.
    QString name = row.displayName.value_or(QString()).trimmed();
    if (name.isEmpty())
        name = row.device.label.value_or(row.device.name);
    shell::ScreenInputs inputs;
    inputs.json["projectId"] = str(_project.id.id());
    inputs.json["displayName"] = str(name);
    inputs.context = row.device;
    co_await _openEditor(QStringLiteral("device_modify"), std::move(inputs));
}

QWidget* DeviceManageTab::_buildCard(const AssetDeviceItem& row)
{
    const auto& t = l10n::AppL10n::of();
    // Created without a parent, so the caller has to place the returned card in a layout or give
    // it an owner.
    auto* card = new AssetCard;
    card->setObjectName(QStringLiteral("deviceCard"));
    auto* top = new QHBoxLayout;
    top->addWidget(onlineTag(row.active, card));
    auto* name = assetText(row.shownName(), card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setObjectName(QStringLiteral("name"));
    top->addWidget(name, 1);
    const StatusItem status = findStatusItem(row.wyDeviceStatus);
    top->addWidget(assetTag(status.label, statusColor(status.color), 0.12, card));
    card->column()->addLayout(top);
    card->column()->addWidget(assetText(t.assetDeviceId(row.serial), card, true));
    card->column()->addWidget(assetText(t.assetDeviceType(row.deviceModel()), card, true));
    card->column()->addWidget(assetDivider(card));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(assetText(t.assetCreated(formatAssetDate(row.createdTime)), card, true), 1);
    auto* edit = assetLink(t.assetEdit(), kAssetBrand, card);
    auto* workorder = assetLink(t.assetCreateWorkorder(), kAssetBrand, card);
    auto* unbind = assetLink(t.assetUnbind(), kAssetError, card);
    bottom->addWidget(edit);
    bottom->addWidget(workorder);
    bottom->addWidget(unbind);
    card->column()->addLayout(bottom);
    // The row is captured by value because the reference lasts only for this call. The tab, not
    // the card, is the context object and runs the coroutine, so the work does not depend on the
    // card that started it.
    connect(card, &AssetCard::pressed, this, [this, row] { launch(navigateToDevice(row), QStringLiteral("open device")); });
    connect(edit, &QPushButton::clicked, this, [this, row] { launch(handleEdit(row), QStringLiteral("edit device")); });
    connect(workorder, &QPushButton::clicked, this,
            [this, row] { launch(openCreateWorkorder(row), QStringLiteral("device work order")); });
    connect(unbind, &QPushButton::clicked, this,
            [this, row] { launch(handleUnbind(row), QStringLiteral("unbind device")); });
    return card;
}

}  // namespace client
