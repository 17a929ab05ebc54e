/*
 * Shows the export panel: it gathers targets, time range, fields and format, sends start and stop
 * commands to the native data service, and draws what comes back. The buttons do not switch the
 * view themselves. Progress messages are stored as the latest one and rendered, and a command that
 * fails to send is turned into a failed message on the same path, so the view depends on that one
 * stored value.
 */
#include "client/view/device_home/transfer/measurement_export.h"

#include "client/bloc/target_bloc.h"
#include "client/bloc/wy_device_bloc.h"
#include "client/common/app_paths.h"
#include "client/common/log.h"
#include "client/services/app_services.h"
#include "client/services/native_data.h"
#include "client/view/components/popup_wrap.h"
#include "client/view/components/toast.h"
#include "client/view/device_home/transfer/transfer_targets_block.h"
#include "client/view/device_home/transfer/transfer_widgets.h"
#include "src/l10n/gen/app_l10n.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace client {
namespace {

using bindings::ExportState;

// Ties a tag's label to the flag it controls through a pointer to member, so one loop can build
// and wire the tags.
struct FieldRow {
    const char* label;
    bool bindings::ExportFields::*member;
};

// Rows appear in this order. The labels are UTF-8 because of the delta sign, hence fromUtf8 where
// they are shown.
constexpr FieldRow kFieldRows[] = {
    {"ΔX", &bindings::ExportFields::deltaX}, {"ΔY", &bindings::ExportFields::deltaY},
    {"X", &bindings::ExportFields::x},       {"Y", &bindings::ExportFields::y},
    {"R", &bindings::ExportFields::r},
};

// Keep this in step with the rows above: a field missing here would be refused as "no field" when
// chosen alone.
bool anyField(const bindings::ExportFields& f)
{
    return f.deltaX || f.deltaY || f.x || f.y || f.r;
}

}  // namespace

MeasurementExport::MeasurementExport(AppServices& services, WyDeviceBloc& device, TargetBloc& targets, qreal width,
                                     QWidget* parent)
    : QWidget(parent), _services(services), _device(device)
{
    const auto& t = l10n::AppL10n::of();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 16);
    layout->setSpacing(12);
    _tags = new QVBoxLayout;
    _tags->setSpacing(6);
    layout->addLayout(_tags);

    _settings = new QWidget(this);
    auto* settings = new QVBoxLayout(_settings);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setSpacing(10);
    _block = new TransferTargetsBlock(transferTargetIds(targets), services.clock(), width, _settings);
    settings->addWidget(_block);

    settings->addSpacing(6);
    settings->addWidget(sectionHeading(t.exportFieldsHeading(), _settings));
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    for (const FieldRow& row : kFieldRows) {
        // The tag starts from the flag's current value, so the defaults in the fields struct are
        // what the user first sees.
        auto* tag = new SelectableTag(QString::fromUtf8(row.label), _fields.*row.member, _settings);
        // The clicked signal carries the new checked state, which is written straight to the flag;
        // the request later copies the struct as it stands.
        connect(tag, &QAbstractButton::clicked, this, [this, member = row.member](bool on) { _fields.*member = on; });
        fieldRow->addWidget(tag);
        _fieldTags.append(tag);
    }
    fieldRow->addStretch(1);
    settings->addLayout(fieldRow);

    settings->addSpacing(6);
    settings->addWidget(sectionHeading(t.exportFormatHeading(), _settings));
    _csv = new QRadioButton(QStringLiteral("CSV (.csv)"), _settings);
    _xlsx = new QRadioButton(QStringLiteral("Excel (.xlsx)"), _settings);
    auto* formats = new QButtonGroup(_settings);
    formats->addButton(_csv);
    formats->addButton(_xlsx);
    _csv->setChecked(true);
    settings->addWidget(_csv);
    settings->addWidget(_xlsx);

    settings->addSpacing(8);
    _export = new QPushButton(t.exportTitle(), _settings);
    _export->setDefault(true);
    _export->setMinimumHeight(44);
    _export->setCursor(Qt::PointingHandCursor);
    connect(_export, &QPushButton::clicked, this, &MeasurementExport::_exportData);
    settings->addWidget(_export);
    layout->addWidget(_settings);

    _progress = new TransferProgressPanel(t.exportStop(), t.exportBackground(), this);
    connect(_progress->stopButton(), &QPushButton::clicked, this, &MeasurementExport::_stop);
    // Closes the popup without sending a stop command.
    connect(_progress->backgroundButton(), &QPushButton::clicked, this, [this] { closePopup(this); });
    layout->addWidget(_progress);

    // Comes after the widgets are built, since rendering touches them. The callback uses this
    // panel, so the subscription is held as a member and must not outlive it.
    _subscription = services.nativeData().exportProgress().listen([this](const auto& pack) {
        _latest = pack.message;
        _render();
    });
    // With no message yet, this shows the settings and hides the progress.
    _render();
}

QStringList MeasurementExport::tagTexts() const
{
    return transferTagTexts(_tags);
}

// Checks the targets, then the fields, and a failed check shows a toast and sends nothing.
// Otherwise it fills a request and sends it, leaving the view alone until a running message
// arrives.
void MeasurementExport::_exportData()
{
    const auto& t = l10n::AppL10n::of();
    if (_block->selection().selected().isEmpty()) {
        showToast(this, t.transferNoTarget(), _services.clock());
        return;
    }
    if (!anyField(_fields)) {
        showToast(this, t.exportNoField(), _services.clock());
        return;
    }
    const QString deviceId = _device.state().deviceId;
    // The group allows one checked format, so asking one button settles it. The same flag picks
    // both the format and the file extension, which keeps them matched.
    const bool xlsx = _xlsx->isChecked();
    // Finding the paths is inside the block as well as sending, so an exception from either
    // reaches the user as a failed export.
    try {
        const AppPaths paths(_services.roots());
        const QString documents = paths.getSaveDirectory();
        debugLog(QStringLiteral("_exportData-导出路径：") + documents);
        bindings::ExportRequest request;
        request.format = xlsx ? bindings::ExportFormat::xlsx : bindings::ExportFormat::csv;
        request.fields = _fields;
        request.outputPath = nextExportPath(documents, deviceId, xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"))
                                 .toStdString();
        debugLog(QStringLiteral("正在导出设备 %1 的数据").arg(deviceId));
        request.dbPath = paths.getDatabasePath(deviceId).toStdString();
        for (const QString& id : _block->selection().selected())
            request.targetIds.push_back(id.toStdString());
        // With no range chosen, the start and end keep the request's defaults.
        if (const auto& range = _block->range()) {
            request.startTime = range->startMs;
            request.endTime = range->endMs;
        }
        // The request is moved into the command and must not be read after this.
        _services.nativeData().send(bindings::ExportCommandStart{std::move(request)});
    } catch (const std::exception& e) {
        _fail(QString::fromUtf8(e.what()));
    }
}

// Sends the command and no more; the panel keeps showing progress until a message with another
// state comes in.
void MeasurementExport::_stop()
{
    try {
        _services.nativeData().send(bindings::ExportCommandStop{});
    } catch (const std::exception& e) {
        _fail(QString::fromUtf8(e.what()));
    }
}

// A command the library never took shows as its failure would.
void MeasurementExport::_fail(const QString& error)
{
    debugLog(QStringLiteral("导出命令发送失败: ") + error);
    // Builds the message the library would have sent, so rendering needs no separate error path.
    // It replaces the stored progress, and the next real message replaces it in turn.
    bindings::ExportProgress failed;
    failed.state = ExportState::failed;
    failed.error = error.toStdString();
    _latest = failed;
    _render();
}

// Rebuilds the tags and visibility from the latest message, so it may run again at no cost to the
// user's choices, which live in the settings widgets.
void MeasurementExport::_render()
{
    const auto& t = l10n::AppL10n::of();
    QList<TransferTag> tags;
    if (_latest && _latest->state == ExportState::finished)
        tags.append({t.exportComplete(), TagTone::success});
    if (_latest && _latest->state == ExportState::stopped)
        tags.append({t.exportTerminated(), TagTone::warning});
    // Depends on the error text being present, not on the failed state, so it can appear beside
    // another tag.
    if (_latest && _latest->error)
        tags.append({t.exportFailedWith(QString::fromStdString(*_latest->error)), TagTone::danger});
    showTransferTags(_tags, tags);

    // No message counts as not running. The settings and the progress panel are shown in turn,
    // never together.
    const bool running = _latest && _latest->state == ExportState::running;
    _settings->setVisible(!running);
    _progress->setVisible(running);
    if (running)
        _progress->setProgress(t.exportRunning(QString::number(_latest->done), QString::number(_latest->total)),
                        exportPercent(_latest->done, _latest->total));
}

MeasurementExport* showMeasurementExport(QWidget* anchor, AppServices& services, WyDeviceBloc& device,
                                         TargetBloc& targets)
{
    // Computed once, so the body and the popup around it agree on the width.
    const qreal width = transferDialogWidth(anchor);
    auto* body = new MeasurementExport(services, device, targets, width);
    showPopup(anchor, new PopupWrap(l10n::AppL10n::of().exportTitle(), body, width));
    return body;
}

}  // namespace client
