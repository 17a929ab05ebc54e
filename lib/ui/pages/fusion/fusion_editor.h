#pragma once

// The way to the fusion editor: pushed by name over an instrument's page, with that
// instrument's scope, to create a fusion (no initial data) or edit one.
//
//   const bool saved = co_await openFusionEditor(this, scope, data);
//   if (!guard) co_return;
//   if (saved) reload();

#include "model/fusion_additional_info.h"
#include "ui/device_home/device_scope.h"
#include "ui/shell/screen_factory.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace client {

inline const QString kFusionSaveScreen = QStringLiteral("FusionSavePage");

// True when the editor closed after a save.
[[nodiscard]] QCoro::Task<bool> openFusionEditor(QWidget* from, DeviceScope scope,
                                                 std::optional<FusionSaveInitialData> initialData = std::nullopt);

// The screen's entry: a DeviceScope as context and, to edit, {"initialData": the
// fusion's JSON form}. Inputs that do not read make no screen.
[[nodiscard]] shell::ScreenEntry fusionSaveScreen();

}  // namespace client
