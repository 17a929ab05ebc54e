/*
 * Reads a page of inbox items leniently: values that are missing take defaults, and entries
 * without an id are dropped rather than failing the page. UmsInboxPage::fromJson walks the array
 * and has UmsInboxItem::fromJson read each element.
 */
#include "cloud/model/ums_inbox.h"

#include "cloud/model/ziv_values.h"

namespace cloud {

using client::Json;
using ziv::member;

UmsInboxItem UmsInboxItem::fromJson(const Json& map)
{
    UmsInboxItem item;
    item.id = ziv::textValue(ziv::memberOr(map, "inboxId", "id"));
    item.title = ziv::textValue(member(map, "title"));
    item.content = ziv::textValue(member(map, "content"));
    item.level = ziv::textValue(member(map, "level"));
    item.createdAt = ziv::timeValue(ziv::memberOr(map, "createdAt", "createdTime"));
    item.readFlag = ziv::boolValue(member(map, "readFlag")).value_or(false);
    return item;
}

UmsInboxPage UmsInboxPage::fromJson(const Json& map)
{
    UmsInboxPage page;
    const Json& items = member(map, "items");
    if (items.is_array()) {
        // Counted before the filter: 20 elements of which 2 lack an id give received 20 and 18
        // items. Paging by items.size() would ask for some rows twice.
        page.received = static_cast<qsizetype>(items.size());
        for (const Json& element : items) {
            // A non-object element reads as an empty object: no id, so it is left out.
            UmsInboxItem item = UmsInboxItem::fromJson(element);
            if (!item.id.isEmpty())
                page.items.append(std::move(item));
        }
    }
    page.hasMore = ziv::boolValue(member(map, "hasMore")).value_or(false);
    return page;
}

}  // namespace cloud
