#pragma once

// The export dialog: which targets, days, fields and format; then the native data
// library writes <id>.<ext> (or the next free <id>_<n>.<ext>) into the documents
// folder and reports progress, which the dialog shows while open. Closing it leaves
// the export running.

#include "native_bridge/native_signal_stream.h"
#include "native_bridge/signals/export_fields.h"
#include "native_bridge/signals/export_progress.h"
#include "ui/device_home/transfer/transfer_frame.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;

namespace client {

class AppServices;
class SelectableTag;
class TargetBloc;
class WyDeviceBloc;

class MeasurementExport final : public QWidget {
    Q_OBJECT
public:
    // Takes the targets as the holder has them now; listens to the progress stream
    // until destroyed.
    MeasurementExport(AppServices& services, WyDeviceBloc& device, TargetBloc& targets, qreal width,
                      QWidget* parent = nullptr);

    [[nodiscard]] TransferTargetsBlock* targetsBlock() const { return _frame.block; }
    [[nodiscard]] const QList<SelectableTag*>& fieldTags() const { return _fieldTags; }
    [[nodiscard]] QRadioButton* csvChoice() const { return _csv; }
    [[nodiscard]] QRadioButton* xlsxChoice() const { return _xlsx; }
    [[nodiscard]] QPushButton* exportButton() const { return _export; }
    [[nodiscard]] QWidget* settingsPanel() const { return _frame.settings; }
    [[nodiscard]] TransferProgressPanel* progressPanel() const { return _frame.progress; }
    // The status tags shown now, top to bottom.
    [[nodiscard]] QStringList tagTexts() const { return _frame.tagTexts(); }

private:
    void _exportData();
    void _stop();
    void _render();
    void _fail(const QString& error);

    AppServices& _services;
    WyDeviceBloc& _device;
    bindings::ExportFields _fields{true, true, false, false, false};
    std::optional<bindings::ExportProgress> _latest;
    // The file the running export writes; emptied once its end was handled.
    QString _outputPath;
    TransferFrame _frame;
    QList<SelectableTag*> _fieldTags;
    QRadioButton* _csv;
    QRadioButton* _xlsx;
    QPushButton* _export;
    bindings::NativeSignalSubscription _subscription;
};

// Opens the dialog in a centre pop-up as wide as the window allows, at most 450.
MeasurementExport* showMeasurementExport(QWidget* anchor, AppServices& services, WyDeviceBloc& device,
                                         TargetBloc& targets);

}  // namespace client
