/*
 * Opens the card as a sheet and carries out what its buttons ask for. An action that leaves the
 * card first copies what it needs from _inputs, because closing the sheet can destroy the card,
 * and then goes on over the tab's widget. The coroutines hold a QPointer to the card, and delete
 * and unbind also a guard on the tab, and test them after a wait before using either. Delete and
 * unbind run in the same order: confirm, cloud call, close, toast, onChanged.
 */
#include "ui/pages/project/mark_info_card.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/asset_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "ui/components/failure_report.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/device_home/open_cloud_instrument.h"
#include "ui/shell/screen_factory.h"

#include <QPushButton>

#include <stdexcept>

namespace client {

QCoro::Task<> showMarkInfoCard(AppServices& services, MarkCardInputs inputs)
{
    // Read before inputs is moved into the card; afterwards its members can't be relied on.
    QWidget* context = inputs.context;
    if (!context)
        co_return;
    auto* card = new MarkInfoCardContent(services, std::move(inputs));
    (void)co_await dialogsFor(context).openSheet(context, card, kMarkCardHeightCap);
}

// Puts the spinner up, waits for the values and rebuilds the section from _latest. A failed load
// is only logged: _latest keeps what it held, and the section is drawn from that. latestLoaded()
// follows in both cases, but not after a cancellation or once the card is gone.
QCoro::Task<> MarkInfoCardContent::_loadLatestTelemetry()
{
    const QPointer<MarkInfoCardContent> self(this);
    AppServices& services = _services;
    const cloud::EntityId pointId = _inputs.entityId;
    _isLoading = true;
    _buildTelemetrySection();
    try {
        MarkLatestValues latest = co_await loadMarkLatestValues(services.cloud(), pointId);
        // The coroutine can outlive the card, so no member may be touched after the wait until
        // this test has passed.
        if (!self)
            co_return;
        _latest = std::move(latest);
    } catch (const Cancelled&) {
        // Caught ahead of std::exception so that a cancellation ends the coroutine and is not
        // logged as a failed load.
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("加载监测数据失败: "), e, WithStack::no);
        if (!self)
            co_return;
    }
    _isLoading = false;
    _buildTelemetrySection();
    Q_EMIT latestLoaded();
}

void MarkInfoCardContent::_viewPointData()
{
    const MarkCardInputs inputs = _inputs;
    closeSheet(this);
    if (!inputs.context)
        return;
    shell::ScreenInputs screen;
    // This context is the project the screen is about; the widget it opens over is passed to
    // open() separately.
    screen.context = inputs.project;
    screen.json["projectId"] = str(inputs.project.id.id());
    screen.json["name"] = str(inputs.project.name);
    // The screen takes a list of points, so the one mark goes in as a list of one.
    screen.json["pointIds"] = Json::array({str(inputs.entityId.id())});
    QWidget* context = inputs.context;
    launch(shell::screensFor(context).open(context, QStringLiteral("point_detail"), std::move(screen)),
           QStringLiteral("point data overview"));
}

void MarkInfoCardContent::_edit()
{
    // Copied out because the function lives in _inputs and can vanish with the card during
    // closeSheet().
    const std::function<void()> onEdit = _inputs.onEdit;
    closeSheet(this);
    if (onEdit)
        onEdit();
}

QCoro::Task<> MarkInfoCardContent::_openDevice()
{
    // Null for a point's card, which then does nothing here.
    const auto* device = std::get_if<DeviceMarkInfo>(&_inputs.details);
    if (!device || !_inputs.context)
        co_return;
    CloudInstrument instrument;
    instrument.cloudId = device->cloudId;
    instrument.serial = device->deviceId;
    instrument.name = device->deviceId;
    // closeCard captures this pointer by value: with the card gone it yields false, otherwise it
    // closes the sheet and the comma operator makes the result true.
    const QPointer<MarkInfoCardContent> self(this);
    // Stops when the card closed while the row was stored.
    const auto closeCard = [self] { return self && (closeSheet(self), true); };
    co_await openCloudInstrument(_inputs.context, _services, std::move(instrument), SavedRowMode::onlyWhenMissing,
                                 QStringLiteral("打开设备失败: "), closeCard);
}

QCoro::Task<> MarkInfoCardContent::_handleDelete(QString label)
{
    // Copies: the card may be gone after any wait, the tab outlives it.
    const MarkCardInputs inputs = _inputs;
    AppServices& services = _services;
    const QPointer<MarkInfoCardContent> self(this);
    const LifeGuard tab(inputs.context);
    QWidget* context = inputs.context;
    if (!context)
        co_return;
    const auto& t = l10n::AppL10n::of();
    ConfirmRequest ask;
    ask.title = t.markCardConfirmDeleteTitle();
    ask.message = t.markCardConfirmDeleteText(label);
    ask.danger = true;
    const bool yes = co_await dialogsFor(context).confirm(context, ask);
    // A tab closed while the question was open counts as a no, so nothing is deleted.
    if (!yes || !tab)
        co_return;
    try {
        // Thrown inside the try so that an empty id takes the same way out as a refused request: a
        // log entry, a toast if the tab still lives, and the card left open.
        if (inputs.entityId.id().isEmpty())
            throw std::runtime_error("监测点ID为空");
        co_await services.cloud().getAssetService().deleteAsset(inputs.entityId.id());
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("删除失败: "), e, WithStack::no);
        if (tab)
            showToast(context, t.markCardDeleteFailed(), services.clock());
        co_return;
    }
    if (!self || !tab)
        co_return;
    closeSheet(self);
    showToast(context, t.markCardDeleted(), services.clock());
    // Called through the local copy, since the sheet and with it the card's own _inputs are
    // already closed.
    if (inputs.onChanged)
        co_await inputs.onChanged();
}

// Follows _handleDelete() step by step, but the question isn't marked as dangerous and the cloud
// call takes away only a relation.
QCoro::Task<> MarkInfoCardContent::_handleUnbind(QString name)
{
    const MarkCardInputs inputs = _inputs;
    AppServices& services = _services;
    const QPointer<MarkInfoCardContent> self(this);
    const LifeGuard tab(inputs.context);
    QWidget* context = inputs.context;
    if (!context)
        co_return;
    const auto& t = l10n::AppL10n::of();
    ConfirmRequest ask;
    ask.title = t.confirmUnbindTitle();
    ask.message = t.confirmUnbindText(name);
    const bool yes = co_await dialogsFor(context).confirm(context, ask);
    if (!yes || !tab)
        co_return;
    try {
        // Removes the link from the project to the instrument; the instrument itself stays in the
        // cloud.
        co_await services.cloud().getEntityRelationService().deleteRelation(inputs.project.id, QStringLiteral("Contains"),
                                                                            inputs.entityId);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("解绑失败: "), e, WithStack::no);
        if (tab)
            showToast(context, t.unbindFailed(), services.clock());
        co_return;
    }
    if (!self || !tab)
        co_return;
    closeSheet(self);
    showToast(context, t.unboundSuccessfully(), services.clock());
    if (inputs.onChanged)
        co_await inputs.onChanged();
}

}  // namespace client
