#pragma once

// Readers of the page replies of the query and list services.

#include "client/common/json.h"
#include "cloud_client/model/alarm_data.h"
#include "cloud_client/model/entity_data.h"
#include "cloud_client/model/ota_package_info.h"
#include "cloud_client/model/page_data.h"

namespace cloud {

[[nodiscard]] PageData<EntityData> parseEntityDataPageData(const client::Json& body);
[[nodiscard]] PageData<AlarmData> parseAlarmDataPageData(const client::Json& body);
[[nodiscard]] PageData<OtaPackageInfo> parseOtaPackageInfoPageData(const client::Json& body);

}  // namespace cloud
