/*
 * Assembles the detail of one work order from a single reply, handing each part to the fromJson of
 * its own type. The lists go through parseZivItems, which skips elements that are not objects, so
 * a list can come out shorter than it was sent. Alarms are the exception, converted one at a time
 * because their reader may throw.
 */
#include "cloud/model/workorder_view.h"

#include "cloud/model/ziv_page_data.h"
#include "cloud/model/ziv_values.h"

#include "base/log.h"

namespace cloud {

using client::Json;
using ziv::member;

WorkorderView WorkorderView::fromJson(const Json& map)
{
    WorkorderView v;
    const Json& nested = member(map, "workorder");
    // Only the work order's own fields move with the nesting; creator, people, refs, alarms and
    // events are read from the outer record either way. It is read first because the warning below
    // names its id.
    v.workorder = Workorder::fromJson(nested.is_object() ? nested : map);
    if (const Json& creator = member(map, "creator"); creator.is_object())
        v.creator = WorkorderUserInfo::fromJson(creator);
    v.assignees = parseZivItems(member(map, "assignees"), &WorkorderUserInfo::fromJson);
    v.collaborators = parseZivItems(member(map, "collaborators"), &WorkorderUserInfo::fromJson);
    v.refs = parseZivItems(member(map, "refs"), &WorkorderEntityRef::fromJson);
    // One unreadable alarm is left out rather than failing the whole detail.
    for (const Json& alarm : parseZivItems(member(map, "relatedAlarms"), [](const Json& item) { return item; })) {
        try {
            v.relatedAlarms.append(AlarmInfo::fromJson(alarm));
        } catch (const std::exception& e) {
            client::warnLog(QStringLiteral("skipped an unreadable related alarm of work order %1: %2")
                                .arg(v.workorder.id, QString::fromUtf8(e.what())));
        }
    }
    v.events = parseZivItems(member(map, "events"), &WorkorderEvent::fromJson);
    return v;
}

}  // namespace cloud
