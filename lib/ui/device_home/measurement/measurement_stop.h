#pragma once

// Stopping a measurement run: the instrument is stopped camera by camera, and a
// fresh picture of each stopped camera is asked for kStopPictureDelayMs later (the
// picture itself comes on the live stream).

#include <qcoro/qcorotask.h>

class QWidget;

namespace client {

class AppServices;
class PopupWrap;
class WyApiClient;
class WyDeviceBloc;

inline constexpr qint64 kStopPictureDelayMs = 1500;

// Stops cameras 0 … n−1 in turn, n the camera count of the holder's model (2 when no
// attribute set is known). The first refused camera ends the run with false; every
// stopped camera gets its picture request, scheduled and not awaited. A failure on
// the way shows "failed" over `context` (when it is still there) and gives false.
// The services outlive the run; the holder is read once, at the start.
[[nodiscard]] QCoro::Task<bool> stopMeasurement(QWidget* context, WyDeviceBloc& bloc, AppServices& services);

// The confirmation "Stop" / "Are you sure to stop?" over the window of `context`, in
// the debugging wording when `isDebugging` (a ConfirmDialog). Confirm stops the
// instrument with the dialog open, then shows the outcome over `context` and closes it.
PopupWrap* stopMeasuring(QWidget* context, WyDeviceBloc& bloc, AppServices& services, bool isDebugging = false);

}  // namespace client
