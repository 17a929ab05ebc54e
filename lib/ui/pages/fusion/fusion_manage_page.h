#pragma once

// The list of the 3D fusions the open instrument takes part in, as master or (by the
// role switch) as slave: search, add, edit, delete, and the recalibration request to
// a fusion's master. Opened from the instrument's home screen, over the instrument
// holder it reads for its header and its saved record.

#include "view_models/fusion/fusion_manage_model.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace client {

class AppServices;

class FusionManagePage final : public QWidget {
    Q_OBJECT
public:
    // Pushes the fusion editor over `from` (no data: a new fusion); true when it
    // closed after a save.
    using EditorOpener = std::function<QCoro::Task<bool>(QWidget* from, std::optional<FusionSaveInitialData>)>;

    // The services and the holder outlive the page.
    FusionManagePage(AppServices& services, WyDeviceBloc& device, EditorOpener openEditor, QWidget* parent = nullptr);

    [[nodiscard]] FusionManageModel& model() { return *_model; }

private:
    QWidget* _buildRoleSelector();
    void _render();
    void _renderHeader();
    QCoro::Task<> _handleDelete(FusionItem item);
    QCoro::Task<> _handleEdit(FusionItem item);
    QCoro::Task<> _handleCalibrate(FusionItem item);
    QCoro::Task<> _openEditor(std::optional<FusionSaveInitialData> initialData);

    AppServices& _services;
    WyDeviceBloc& _device;
    EditorOpener _openEditorScreen;
    FusionManageModel* _model;
    QLineEdit* _search = nullptr;
    QLabel* _headerName = nullptr;
    QPushButton* _asMaster = nullptr;
    QPushButton* _asSlave = nullptr;
    QVBoxLayout* _listLayout = nullptr;
};

}  // namespace client
