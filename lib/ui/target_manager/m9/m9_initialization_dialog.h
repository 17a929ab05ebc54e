#pragma once

// The M9 manager's initialization settings: the user sets the exposure threshold,
// picks the cruise path and point, the rotation direction and the gains, and starts
// one 720-view calculation of that point's targets on the selected camera. The
// instrument only answers whether it took the request; the results come later
// through the target list, and a picture of that camera is asked for a moment after
// an accepted start. The exposure threshold is kept in the screen's state like the
// other inputs. The Low, Middle and High boxes choose nothing yet: shown unticked and off.

#include "ui/device_home/device_scope.h"
#include "ui/target_manager/widgets/initialization_dialog.h"

#include <QSizeF>

class QCheckBox;

namespace client {

class WyDeviceBloc;

class M9InitializationDialog final : public InitializationDialog {
    Q_OBJECT
public:
    static constexpr qint64 kPictureDelayMs = 1500;

    using Inputs = InitializationDialog::Inputs;

    // The screen's state for the dialog, with the M9 defaults, owned by `screen`.
    [[nodiscard]] static InitializationState* createState(QObject* screen);

    // The holders and the services outlive the dialog; the dialog closes with the screen.
    M9InitializationDialog(DeviceScope scope, Inputs inputs, QWidget* parent = nullptr);

    // Centred over the window of the screen; a tap beside it cancels.
    static M9InitializationDialog* open(DeviceScope scope, Inputs inputs);
    // The smaller of 0.92 × width and 800, of 0.86 × height and 1200.
    [[nodiscard]] static QSizeF dialogSize(QSizeF window);

    [[nodiscard]] QList<QCheckBox*> levelBoxes() const { return _levels; }
    [[nodiscard]] QLineEdit* exposureField() const { return _exposure; }

protected:
    [[nodiscard]] qint64 initCamera() const override;
    [[nodiscard]] std::function<void()> afterAccepted(qint64 camera) override;

private:
    QWidget* _buildExposureCard(QWidget* body);

    QPointer<WyDeviceBloc> _device;
    QList<QCheckBox*> _levels;
    QLineEdit* _exposure = nullptr;
};

}  // namespace client
