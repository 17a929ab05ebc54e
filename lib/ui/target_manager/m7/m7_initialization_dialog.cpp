/*
 * Adapts the shared initialization dialog to the M7 manager by supplying its labels, its camera
 * and the follow-up.
 */
#include "ui/target_manager/m7/m7_initialization_dialog.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/target_manager/m7/m7_dialog_frame.h"

namespace client {
namespace {

// The M7 manager initialises the targets of its first camera only.
constexpr qint64 kInitCamera = 0;

}  // namespace

// The base is constructed from inputs before onAccepted is moved out of it, so the base sees the
// inputs whole.
M7InitializationDialog::M7InitializationDialog(AppServices& services, TargetBloc& bloc, Inputs inputs,
                                               QWidget* parent)
    : InitializationDialog(services, bloc, inputs,
                           {QStringLiteral("m7"), l10n::AppL10n::of().m7iGainX(), l10n::AppL10n::of().m7iGainY(),
                            true},
                           parent),
      _onAccepted(std::move(inputs.onAccepted))
{
    // Called here and not by the base constructor, during which virtual calls do not yet reach
    // this class's overrides.
    build();
}

M7InitializationDialog* M7InitializationDialog::open(AppServices& services, TargetBloc& bloc, Inputs inputs)
{
    // Read before inputs is moved into the dialog.
    QWidget* anchor = inputs.screen;
    auto* dialog = new M7InitializationDialog(services, bloc, std::move(inputs));
    m7::openDialog(anchor, dialog, true);
    return dialog;
}

qint64 M7InitializationDialog::initCamera() const
{
    return kInitCamera;
}

std::function<void()> M7InitializationDialog::afterAccepted(qint64 /*camera*/)
{
    return _onAccepted;
}

}  // namespace client
