/*
 * Maps one flat JSON object to an alarm row and back. The alarm's keys and the row's own keys
 * share one level, so the same map is handed to each reader.
 */
#include "cloud/model/alarm_data.h"

#include "cloud/model/base_data.h"
#include "cloud/model/describe.h"

namespace cloud {

using client::Json;
namespace json = client::json;

AlarmData AlarmData::fromJson(const Json& map)
{
    json::expectObject(map, "alarm data");
    EntityId id = record::readAnyId(map, "entityId");
    LatestValues latest = readLatestValues(map);
    return AlarmData(AlarmInfo::fromJson(map), std::move(id), std::move(latest));
}

Json AlarmData::toJson() const
{
    Json out = AlarmInfo::toJson();
    out["entityId"] = entityId.toJson();
    // The qualifier is needed: inside this member, a plain toJson would find only the class's own
    // methods.
    out["latest"] = cloud::toJson(latest);
    return out;
}

QString AlarmData::toString() const
{
    return client::TextForm::braced(QStringLiteral("AlarmData"))
        .add("entityId", describe(entityId))
        .add("latest", describe(cloud::toString(latest)))
        .add("alarm", describe(AlarmInfo::toString()))
        .text();
}

}  // namespace cloud
