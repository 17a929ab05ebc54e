#pragma once

// The M7 manager's initialization settings: the user picks the cruise path and
// point, the rotation direction and the gains, and starts one 720-view calculation
// of that point's camera-0 targets. The instrument only answers whether it took the
// request; the results come later through the target list. After an accepted start
// the screen's own follow-up runs.

#include "ui/target_manager/widgets/initialization_dialog.h"

#include <functional>

namespace client {

class M7InitializationDialog final : public InitializationDialog {
    Q_OBJECT
public:
    struct Inputs : InitializationDialog::Inputs {
        std::function<void()> onAccepted;  // called while the screen is shown
    };

    // The holder and the services outlive the dialog; the dialog closes with the screen.
    M7InitializationDialog(AppServices& services, TargetBloc& bloc, Inputs inputs, QWidget* parent = nullptr);

    // Centred over the window of the screen: 0.95 of it, at most 480 × 720; a tap
    // beside it cancels.
    static M7InitializationDialog* open(AppServices& services, TargetBloc& bloc, Inputs inputs);

protected:
    [[nodiscard]] qint64 initCamera() const override;
    [[nodiscard]] std::function<void()> afterAccepted(qint64 camera) override;

private:
    std::function<void()> _onAccepted;
};

}  // namespace client
