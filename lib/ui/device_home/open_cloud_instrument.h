#pragma once

// The one way a cloud screen opens a platform device as an instrument: the saved
// row (view_models/office/cloud_instrument.h, in the screen's mode), the RPC client
// aimed at the device through the cloud relay, then the instrument's home screen
// ("device_overview" with {"deviceId": serial}) pushed through the screen factory.
// Completes when that screen closes, or at once after a refusal or failure toast
// ("Unknown device UUID. Cannot connect.", "Navigation failed: " + error; the
// failure logged under `logPrefix`). Nothing after the store when `from` has closed,
// or when `beforeOpen`, run once the row is stored, answers false.

#include "view_models/office/cloud_instrument.h"

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace client {

class AppServices;

inline const QString kDeviceOverviewScreen = QStringLiteral("device_overview");

QCoro::Task<> openCloudInstrument(QWidget* from, AppServices& services, CloudInstrument device, SavedRowMode mode,
                                  QString logPrefix, std::function<bool()> beforeOpen = {});

}  // namespace client
