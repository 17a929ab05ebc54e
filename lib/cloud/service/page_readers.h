#pragma once

// Readers of the page replies of the query and list services.

#include "base/json.h"
#include "cloud/model/alarm_data.h"
#include "cloud/model/entity_data.h"
#include "cloud/model/ota_package_info.h"
#include "cloud/model/page_data.h"

namespace cloud {

[[nodiscard]] PageData<EntityData> parseEntityDataPageData(const client::Json& body);
[[nodiscard]] PageData<AlarmData> parseAlarmDataPageData(const client::Json& body);
[[nodiscard]] PageData<OtaPackageInfo> parseOtaPackageInfoPageData(const client::Json& body);

}  // namespace cloud
