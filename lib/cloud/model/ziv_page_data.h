#pragma once

// One page of a ZIV list reply. Read leniently: a missing list is an empty page and
// a missing total is the number of items read.

#include "base/json.h"
#include "cloud/model/ziv_values.h"

#include <QList>

namespace cloud {

// Every JSON object of an array, read by `reader` in order; other elements are
// skipped, and a value that is no array gives an empty list.
template <typename Reader>
[[nodiscard]] auto parseZivItems(const client::Json& value, Reader reader)
    -> QList<std::decay_t<decltype(reader(value))>>
{
    QList<std::decay_t<decltype(reader(value))>> items;
    if (!value.is_array())
        return items;
    for (const client::Json& element : value) {
        if (element.is_object())
            items.append(reader(element));
    }
    return items;
}

template <typename T>
struct ZivPageData {
    QList<T> items;
    qint64 total = 0;

    // The items from the first of "items", "data", "list" that is present and not
    // null; the total from the first of "total", "totalElements", "count" that is
    // present, read as an integer, else the number of items. "offset" and "limit"
    // are not used.
    template <typename Reader>
    [[nodiscard]] static ZivPageData fromJson(const client::Json& map, Reader reader)
    {
        ZivPageData page;
        for (const char* key : {"items", "data", "list"}) {
            const client::Json& value = ziv::member(map, key);
            if (!value.is_null()) {
                page.items = parseZivItems(value, reader);
                break;
            }
        }
        std::optional<qint64> total;
        for (const char* key : {"total", "totalElements", "count"}) {
            if (map.is_object() && map.contains(key)) {
                total = ziv::intValue(map[key]);
                break;
            }
        }
        page.total = total.value_or(page.items.size());
        return page;
    }
};

}  // namespace cloud
