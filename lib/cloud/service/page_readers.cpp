/*
 * Binds the generic page reader to one element type per function, so that services can pass
 * readReply a plain function taking only the body.
 */
#include "cloud/service/page_readers.h"

namespace cloud {

PageData<EntityData> parseEntityDataPageData(const client::Json& body)
{
    return PageData<EntityData>::fromJson(body, &EntityData::fromJson);
}

PageData<AlarmData> parseAlarmDataPageData(const client::Json& body)
{
    return PageData<AlarmData>::fromJson(body, &AlarmData::fromJson);
}

PageData<OtaPackageInfo> parseOtaPackageInfoPageData(const client::Json& body)
{
    return PageData<OtaPackageInfo>::fromJson(body, &OtaPackageInfo::fromJson);
}

}  // namespace cloud
