#pragma once

// The firmware page of an open instrument, pushed from its home screen's settings
// under "Firmware Upgrade": the current firmware version, the choice of a package of
// the cloud device's profile, the start of the update, its state and progress as the
// instrument reports them, and the restart it offers once the update is done. The
// work is OtaUpdateModel's; this page draws it and asks the questions.

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace client {

class AppBar;
class AppServices;
class OtaUpdateModel;
class WyDeviceBloc;
struct OtaNotice;

class OtaUpdatePage final : public QWidget {
    Q_OBJECT
public:
    // Reads the instrument's id, name and firmware version from its holder now and
    // starts the opening sequence.
    OtaUpdatePage(AppServices& services, const WyDeviceBloc& device, QWidget* parent = nullptr);

    [[nodiscard]] OtaUpdateModel& model() { return *_model; }

private:
    QWidget* _buildContent();
    void _render();
    void _showNotice(const OtaNotice& notice);
    QCoro::Task<> _showFirmwarePicker();
    QCoro::Task<> _confirmUpdate();
    QCoro::Task<> _showRestartConfirmDialog();

    AppServices& _services;
    OtaUpdateModel* _model;
    AppBar* _bar = nullptr;
    QStackedLayout* _stack = nullptr;
    QLabel* _currentVersion = nullptr;
    QPushButton* _selector = nullptr;
    QLabel* _checksum = nullptr;
    QPushButton* _start = nullptr;
    QLabel* _note = nullptr;
    QLabel* _status = nullptr;
    QProgressBar* _progress = nullptr;
};

}  // namespace client
