/*
 * Turns the choices in the dialog into one export command for the native library and draws the
 * progress that comes back. `_exportData` checks the choices, builds the request and sends it;
 * each progress message is then stored in `_latest` and drawn by `_render`. Local errors take the
 * same path, since `_fail` stores a failed progress of its own. `_stop` only sends a command, and
 * the dialog changes when the library reports a new state. `_outputPath` links the request to its
 * end, so that a file without data can be removed.
 */
#include "ui/device_home/transfer/measurement_export.h"

#include "base/app_paths.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "services/app_services.h"
#include "services/native_data.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/transfer/transfer_targets_block.h"

#include <QButtonGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace client {
namespace {

using bindings::ExportState;

// Pairs a label with a pointer to its flag, so that one loop can build the tags and each tag can
// switch its own field. The row "ΔX" reads and writes `_fields.deltaX`.
struct FieldRow {
    const char* label;
    bool bindings::ExportFields::*member;
};

constexpr FieldRow kFieldRows[] = {
    {"ΔX", &bindings::ExportFields::deltaX}, {"ΔY", &bindings::ExportFields::deltaY},
    {"X", &bindings::ExportFields::x},       {"Y", &bindings::ExportFields::y},
    {"R", &bindings::ExportFields::r},
};

const QString kSendFailed = QStringLiteral("导出命令发送失败: ");

// Names the flags one by one, apart from `kFieldRows`. A new field needs an entry in both, or
// choosing it alone would be refused as "no field".
bool anyField(const bindings::ExportFields& f)
{
    return f.deltaX || f.deltaY || f.x || f.y || f.r;
}

}  // namespace

MeasurementExport::MeasurementExport(AppServices& services, WyDeviceBloc& device, TargetBloc& targets, qreal width,
                                     QWidget* parent)
    : QWidget(parent),
      _services(services),
      _device(device),
      _frame(this, targets, services.clock(), width, l10n::AppL10n::of().exportStop(),
             l10n::AppL10n::of().exportBackground())
{
    const auto& t = l10n::AppL10n::of();
    QWidget* settingsPanel = _frame.settings;
    QVBoxLayout* settings = _frame.settingsLayout;
    settings->addSpacing(6);
    settings->addWidget(sectionHeading(t.exportFieldsHeading(), settingsPanel));
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    for (const FieldRow& row : kFieldRows) {
        auto* tag = new SelectableTag(QString::fromUtf8(row.label), _fields.*row.member, settingsPanel);
        // The member pointer is captured by value because `row` ends with the loop, while the
        // click comes much later.
        connect(tag, &QAbstractButton::clicked, this, [this, member = row.member](bool on) { _fields.*member = on; });
        fieldRow->addWidget(tag);
        _fieldTags.append(tag);
    }
    fieldRow->addStretch(1);
    settings->addLayout(fieldRow);

    settings->addSpacing(6);
    settings->addWidget(sectionHeading(t.exportFormatHeading(), settingsPanel));
    _csv = new QRadioButton(QStringLiteral("CSV (.csv)"), settingsPanel);
    _xlsx = new QRadioButton(QStringLiteral("Excel (.xlsx)"), settingsPanel);
    // The group makes these two exclusive by themselves, whatever other radio buttons the settings
    // panel may hold.
    auto* formats = new QButtonGroup(settingsPanel);
    formats->addButton(_csv);
    formats->addButton(_xlsx);
    _csv->setChecked(true);
    settings->addWidget(_csv);
    settings->addWidget(_xlsx);

    _export = _frame.addPrimaryButton(t.exportTitle());
    connect(_export, &QPushButton::clicked, this, &MeasurementExport::_exportData);
    connect(_frame.progress->stopButton(), &QPushButton::clicked, this, &MeasurementExport::_stop);

    // Members are destroyed in reverse order and `_subscription` is declared last, so it ends
    // before `_latest` and `_frame`, which this callback uses.
    _subscription = services.nativeData().exportProgress().listen([this](const auto& pack) {
        _latest = pack.message;
        _render();
    });
    _render();
}

void MeasurementExport::_exportData()
{
    const auto& t = l10n::AppL10n::of();
    // Both checks return before `_latest` or `_outputPath` is touched, so a refused click leaves
    // the tags of the previous run on screen.
    if (_frame.block->selection().selected().isEmpty()) {
        showToast(this, t.transferNoTarget(), _services.clock());
        return;
    }
    if (!anyField(_fields)) {
        showToast(this, t.exportNoField(), _services.clock());
        return;
    }
    const QString deviceId = _device.state().deviceId;
    const bool xlsx = _xlsx->isChecked();
    // Finding the folders and the file name happens inside the `try` as well, so an exception
    // there shows as a failed export instead of leaving the click handler.
    try {
        const AppPaths paths(_services.roots());
        const QString documents = paths.getSaveDirectory();
        debugLog(QStringLiteral("_exportData-导出路径：") + documents);
        bindings::ExportRequest request;
        request.format = xlsx ? bindings::ExportFormat::xlsx : bindings::ExportFormat::csv;
        request.fields = _fields;
        // Kept in the member and not only in the request, because `_render` needs the path when
        // the run ends with nothing exported.
        _outputPath = nextExportPath(documents, deviceId, xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
        request.outputPath = _outputPath.toStdString();
        debugLog(QStringLiteral("正在导出设备 %1 的数据").arg(deviceId));
        request.dbPath = paths.getDatabasePath(deviceId).toStdString();
        for (const QString& id : _frame.block->selection().selected())
            request.targetIds.push_back(id.toStdString());
        // Without a chosen range both times keep the defaults of the request.
        if (const auto& range = _frame.block->range()) {
            request.startTime = range->startMs;
            request.endTime = range->endMs;
        }
        const bindings::ExportCommand start{bindings::ExportCommandStart{std::move(request)}};
        // Only an error is drawn here. After a successful send the dialog stays as it is until the
        // first progress message arrives.
        if (const auto error = sendToNative([&] { _services.nativeData().send(start); }, kSendFailed))
            _fail(*error);
    } catch (const std::exception& e) {
        _fail(QString::fromUtf8(e.what()));
    }
}

void MeasurementExport::_stop()
{
    const bindings::ExportCommand stop{bindings::ExportCommandStop{}};
    if (const auto error = sendToNative([&] { _services.nativeData().send(stop); }, kSendFailed))
        _fail(*error);
}

// A command the library never took (or a request that could not be made) shows as
// the library's failure would.
void MeasurementExport::_fail(const QString& error)
{
    // Only the state and the error are filled in. As the state is not `finished`, `_render` takes
    // this neither for a complete nor for an empty export, and removes no file.
    bindings::ExportProgress failed;
    failed.state = ExportState::failed;
    failed.error = error.toStdString();
    _latest = failed;
    _render();
}

// Draws everything from `_latest`; before the first message there are no tags and nothing runs. A
// finished run with a total of 0 gives the warning and removes its file, one with a total of 120
// gives the success tag. The error is tested apart from the state, so its tag can stand beside
// another.
void MeasurementExport::_render()
{
    const auto& t = l10n::AppL10n::of();
    QList<TransferTag> tags;
    const bool finished = _latest && _latest->state == ExportState::finished;
    if (finished && _latest->total == 0) {
        tags.append({t.exportNothing(), TagTone::warning});
        // A file of headers only is no export; this run named it, so it goes.
        if (!_outputPath.isEmpty() && QFile::exists(_outputPath) && !QFile::remove(_outputPath))
            debugLog(QStringLiteral("cannot remove the empty export ") + _outputPath);
        // `_latest` stays `finished` with a total of 0 after this, so a further redraw comes
        // through here again. The empty path keeps it from removing a file made under that name in
        // the meantime.
        _outputPath.clear();
    } else if (finished) {
        tags.append({t.exportComplete(), TagTone::success});
    }
    if (_latest && _latest->state == ExportState::stopped)
        tags.append({t.exportTerminated(), TagTone::warning});
    if (_latest && _latest->error)
        tags.append({t.exportFailedWith(QString::fromStdString(*_latest->error)), TagTone::danger});
    const bool running = _latest && _latest->state == ExportState::running;
    _frame.show(tags, running);
    if (running)
        _frame.progress->setProgress(t.exportRunning(QString::number(_latest->done), QString::number(_latest->total)),
                        exportPercent(_latest->done, _latest->total));
}

MeasurementExport* showMeasurementExport(QWidget* anchor, AppServices& services, WyDeviceBloc& device,
                                         TargetBloc& targets)
{
    // Measured once and given to both the body and the pop-up, so that their widths agree.
    const qreal width = transferDialogWidth(anchor);
    auto* body = new MeasurementExport(services, device, targets, width);
    showPopup(anchor, new PopupWrap(l10n::AppL10n::of().exportTitle(), body, width));
    return body;
}

}  // namespace client
