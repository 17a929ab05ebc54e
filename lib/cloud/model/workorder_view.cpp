#include "cloud/model/workorder_view.h"

#include "cloud/model/ziv_page_data.h"
#include "cloud/model/ziv_values.h"

namespace cloud {

using client::Json;
using ziv::member;

WorkorderView WorkorderView::fromJson(const Json& map)
{
    WorkorderView v;
    const Json& nested = member(map, "workorder");
    v.workorder = Workorder::fromJson(nested.is_object() ? nested : map);
    if (const Json& creator = member(map, "creator"); creator.is_object())
        v.creator = WorkorderUserInfo::fromJson(creator);
    v.assignees = parseZivItems(member(map, "assignees"), &WorkorderUserInfo::fromJson);
    v.collaborators = parseZivItems(member(map, "collaborators"), &WorkorderUserInfo::fromJson);
    v.refs = parseZivItems(member(map, "refs"), &WorkorderEntityRef::fromJson);
    v.relatedAlarms = parseZivItems(member(map, "relatedAlarms"), &AlarmInfo::fromJson);
    v.events = parseZivItems(member(map, "events"), &WorkorderEvent::fromJson);
    return v;
}

}  // namespace cloud
