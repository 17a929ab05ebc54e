#pragma once

// The screen on which the user creates a 3D fusion between two instruments or edits
// one: the master and slave devices, the fusion parameters, the target pairs, and
// the save of the "3D_Fusion" relation. It closes with true after a save and with
// nothing when the user leaves it. Open it through openFusionEditor
// (fusion_editor.h), over an instrument's home screen.

#include "model/fusion_additional_info.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace client {

class AppServices;
class FusionSaveModel;
class WyDeviceBloc;

class FusionSavePage final : public QWidget {
    Q_OBJECT
public:
    FusionSavePage(AppServices& services, WyDeviceBloc& device, std::optional<FusionSaveInitialData> initialData,
                   QWidget* parent = nullptr);

    [[nodiscard]] FusionSaveModel& model() { return *_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildParameters();
    void _render();
    void _renderTargets();
    QWidget* _buildNewPairRow();
    QWidget* _buildTargetPairCard(int index);
    QLineEdit* _rotationInput(int index);
    QCoro::Task<> _showDevicePicker(bool isMaster);
    QCoro::Task<> _showTargetPicker(bool isMaster);
    QCoro::Task<> _handleSave();

    AppServices& _services;
    FusionSaveModel* _model;
    bool _started = false;
    QLabel* _title = nullptr;
    QPushButton* _masterSelector = nullptr;
    QPushButton* _slaveSelector = nullptr;
    QLabel* _editNote = nullptr;
    QWidget* _targetsBody = nullptr;
    QVBoxLayout* _targetsLayout = nullptr;
    QPushButton* _saveButton = nullptr;
    // One per pair, by pair key; kept across redraws so a typed angle stays.
    QMap<QString, QPointer<QLineEdit>> _rotationInputs;
};

}  // namespace client
