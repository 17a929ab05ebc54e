/*
 * Builds the filter of a work-order search from the inside out: single conditions first, then an
 * "or" within the search text and within the statuses, then an "and" over what was collected.
 * Blank fields add nothing, and combine drops the wrapper around a lone condition.
 */
#include "cloud/service/workorder_filter.h"

namespace cloud {

using client::Json;
using client::str;

namespace {

bool notBlank(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

Json condition(const char* type, const char* name, const QString& value)
{
    Json out = Json::object();
    out["$type"] = type;
    out["name"] = name;
    out["value"] = str(value);
    return out;
}

std::optional<Json> combine(const char* type, Json list)
{
    // An empty list gives none rather than an empty group, which lets the caller fall back or
    // leave the filter out.
    if (list.empty())
        return std::nullopt;
    if (list.size() == 1)
        return list[0];
    Json out = Json::object();
    out["$type"] = type;
    out["$body"] = std::move(list);
    return out;
}

}  // namespace

std::optional<Json> workorderFilter(const WorkorderSearch& search)
{
    Json conditions = Json::array();
    if (notBlank(search.searchText)) {
        Json any = Json::array();
        for (const char* name : {"title", "description", "id"})
            any.push_back(condition("contains", name, *search.searchText));
        // The list holds three conditions here, so combine has a value to dereference.
        conditions.push_back(*combine("or", std::move(any)));
    }
    Json statuses = Json::array();
    if (search.statuses) {
        for (const QString& status : *search.statuses) {
            if (notBlank(status))
                statuses.push_back(condition("eq", "status", status));
        }
    }
    // A list of blank statuses ends up empty too and falls back to the single status.
    if (auto anyStatus = combine("or", std::move(statuses)))
        conditions.push_back(std::move(*anyStatus));
    else if (notBlank(search.status))
        conditions.push_back(condition("eq", "status", *search.status));
    if (notBlank(search.workorderType))
        conditions.push_back(condition("eq", "workorderType", *search.workorderType));
    return combine("and", std::move(conditions));
}

}  // namespace cloud
