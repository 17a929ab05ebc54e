#pragma once

// The cloud look-ups behind opening a work order's reference: the project a point is
// shown in, and the instrument behind a cloud device. The screens push what these
// find. Failures of the platform raise as they come.

#include "cloud/model/workorder_view.h"
#include "services/project/project_info.h"
#include "view_models/office/cloud_instrument.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace client {

// What the point's project look-up raises when no project is found (the same text in
// every language).
inline constexpr const char* kWorkorderNoProjectFound = "未找到关联项目";

// The entity's own id when it is a "MonitoringProject" asset; else the first asset
// source of a "Contains" relation to it, in the platform's order, that is one; none
// for an empty id or when no relation qualifies.
[[nodiscard]] QCoro::Task<std::optional<QString>> findWorkorderProjectIdByEntity(cloud::ThingsboardClient& cloud,
                                                                                 QString entityId);

// The work order's own related project, else the entity's containing one; raises a
// std::runtime_error of kWorkorderNoProjectFound when there is neither.
[[nodiscard]] QCoro::Task<ProjectInfo> loadWorkorderProjectForEntity(cloud::ThingsboardClient& cloud,
                                                                     cloud::WorkorderView detail, QString entityId);

// The cloud device as an instrument: its serial from the "deviceId" attribute (empty
// when missing), its name the first non-blank of "deviceName", the device's label,
// its name and the serial. The attributes are read of the device's own id, or of
// `cloudId` when the platform has no such device.
[[nodiscard]] QCoro::Task<CloudInstrument> loadWorkorderDeviceInstrument(cloud::ThingsboardClient& cloud,
                                                                         QString cloudId);

}  // namespace client
