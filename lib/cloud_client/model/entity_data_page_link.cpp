/*
 * Describes which page of an entity or alarm query to fetch, and writes it as JSON for the request
 * or as text for reading. AlarmDataPageLink builds on EntityDataPageLink: it calls the base toJson
 * and addFields first and then adds its own status and severity lists. Stepping to the next page
 * makes a new link and leaves the current one as it was.
 */
#include "cloud_client/model/entity_data_page_link.h"

#include "cloud_client/model/text_form.h"

namespace cloud {

using client::Json;

namespace {

// Uses the short names, so critical and minor severities become ["CRITICAL", "MINOR"]. An empty
// list gives an empty array.
template <typename E>
Json names(const QList<E>& values)
{
    Json out = Json::array();
    for (const E value : values)
        out.push_back(client::str(toShortString(value)));
    return out;
}

template <typename E>
QStringList nameList(const QList<E>& values)
{
    QStringList out;
    for (const E value : values)
        out << toShortString(value);
    return out;
}

}  // namespace

EntityDataPageLink::EntityDataPageLink(int pageSize, int page, std::optional<QString> textSearch,
                                       std::optional<EntityDataSortOrder> sortOrder, bool dynamic)
    : _pageSize(pageSize), _page(page), _textSearch(std::move(textSearch)), _sortOrder(std::move(sortOrder)),
      _dynamic(dynamic)
{
}

EntityDataPageLink EntityDataPageLink::nextPageLink() const
{
    // Only the page number moves: page 0 of size 20 is followed by page 1 of size 20, with the
    // same search text and order. Whether that page exists is not checked here.
    return EntityDataPageLink(_pageSize, _page + 1, _textSearch, _sortOrder, _dynamic);
}

Json EntityDataPageLink::toJson() const
{
    Json out = Json::object();
    out["pageSize"] = _pageSize;
    out["page"] = _page;
    // An unset search or sort order leaves its key out altogether, not written as null.
    if (_textSearch)
        out["textSearch"] = client::str(*_textSearch);
    if (_sortOrder)
        out["sortOrder"] = _sortOrder->toJson();
    out["dynamic"] = _dynamic;
    return out;
}

// Kept apart from toString so that AlarmDataPageLink can put the same fields under its own type
// name.
void EntityDataPageLink::addFields(TextForm& form) const
{
    form.add("pageSize", qint64(_pageSize))
        .add("page", qint64(_page))
        .add("textSearch", _textSearch)
        .add("sortOrder", _sortOrder)
        .add("dynamic", _dynamic);
}

QString EntityDataPageLink::toString() const
{
    TextForm form(QStringLiteral("EntityDataPageLink"));
    addFields(form);
    return form.str();
}

AlarmDataPageLink::AlarmDataPageLink(int pageSize, int page, QList<AlarmSearchStatus> statusList,
                                     std::optional<QList<AlarmSeverity>> severityList,
                                     std::optional<QString> textSearch, std::optional<EntityDataSortOrder> sortOrder,
                                     bool dynamic)
    : EntityDataPageLink(pageSize, page, std::move(textSearch), std::move(sortOrder), dynamic),
      _statusList(std::move(statusList)),
      _severityList(std::move(severityList))
{
}

AlarmDataPageLink AlarmDataPageLink::nextPageLink() const
{
    return AlarmDataPageLink(pageSize(), page() + 1, _statusList, _severityList, textSearch(), sortOrder(), dynamic());
}

Json AlarmDataPageLink::toJson() const
{
    Json out = EntityDataPageLink::toJson();
    out["statusList"] = names(_statusList);
    // Unset and empty differ: no list leaves the key out, while an empty one is sent as []. The
    // status list is not optional and is written either way.
    if (_severityList)
        out["severityList"] = names(*_severityList);
    return out;
}

QString AlarmDataPageLink::toString() const
{
    TextForm form(QStringLiteral("AlarmDataPageLink"));
    addFields(form);
    form.add("statusList", nameList(_statusList))
        .add("severityList", _severityList ? std::optional(nameList(*_severityList)) : std::nullopt)
        .add("startTs", _startTs)
        .add("endTs", _endTs)
        .add("timeWindow", _timeWindow)
        .add("typeList", _typeList)
        .add("searchPropagatedAlarms", _searchPropagatedAlarms);
    return form.str();
}

}  // namespace cloud
