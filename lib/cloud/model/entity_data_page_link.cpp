/*
 * Builds page links, steps them forward and writes them as JSON or text. The alarm link reuses the
 * base link for the shared fields: its toJson extends the base object, and its toString calls the
 * base addFields before adding its own. The methods are not virtual, so the static type of the
 * link decides which keys are written; an alarm link used through a base reference yields only the
 * base keys.
 */
#include "cloud/model/entity_data_page_link.h"

#include "cloud/model/describe.h"

namespace cloud {

using client::Json;

namespace {

// JSON array of short names in list order; an empty list gives an empty array, not null.
template <typename E>
Json names(const QList<E>& values)
{
    Json out = Json::array();
    for (const E value : values)
        out.push_back(client::str(toShortString(value)));
    return out;
}

// Same names as above, but as a QStringList for the text forms.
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

// Only the page number moves: size 20, page 0 leads to size 20, page 1. There is no upper bound
// here, so the caller decides when to stop.
EntityDataPageLink EntityDataPageLink::nextPageLink() const
{
    return EntityDataPageLink(_pageSize, _page + 1, _textSearch, _sortOrder, _dynamic);
}

Json EntityDataPageLink::toJson() const
{
    Json out = Json::object();
    out["pageSize"] = _pageSize;
    out["page"] = _page;
    // Tests whether a text is set, not whether it has content: an empty search text is still sent
    // as "".
    if (_textSearch)
        out["textSearch"] = client::str(*_textSearch);
    if (_sortOrder)
        out["sortOrder"] = _sortOrder->toJson();
    out["dynamic"] = _dynamic;
    return out;
}

// Appends to a form the caller has opened, so each class puts its own name in front of the same
// base fields.
void EntityDataPageLink::addFields(client::TextForm& form) const
{
    form.add("pageSize", describe(qint64(_pageSize)))
        .add("page", describe(qint64(_page)))
        .add("textSearch", describe(_textSearch))
        .add("sortOrder", describe(_sortOrder))
        .add("dynamic", describe(_dynamic));
}

QString EntityDataPageLink::toString() const
{
    auto form = client::TextForm::braced(QStringLiteral("EntityDataPageLink"));
    addFields(form);
    return form.text();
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

// Hides the base version so that stepping an alarm link gives an alarm link again, with both lists
// copied. The time window, type list and propagation fields are not constructor parameters and
// start unset in the new link.
AlarmDataPageLink AlarmDataPageLink::nextPageLink() const
{
    return AlarmDataPageLink(pageSize(), page() + 1, _statusList, _severityList, textSearch(), sortOrder(), dynamic());
}

Json AlarmDataPageLink::toJson() const
{
    Json out = EntityDataPageLink::toJson();
    out["statusList"] = names(_statusList);
    // An unset list leaves the key out, while a list that is set but empty is sent as an empty
    // array.
    if (_severityList)
        out["severityList"] = names(*_severityList);
    return out;
}

QString AlarmDataPageLink::toString() const
{
    auto form = client::TextForm::braced(QStringLiteral("AlarmDataPageLink"));
    addFields(form);
    // The severities are converted inside the optional, which keeps "not set" apart from "set to
    // an empty list" in the text.
    form.add("statusList", describe(nameList(_statusList)))
        .add("severityList", describe(_severityList ? std::optional(nameList(*_severityList)) : std::nullopt))
        .add("startTs", describe(_startTs))
        .add("endTs", describe(_endTs))
        .add("timeWindow", describe(_timeWindow))
        .add("typeList", describe(_typeList))
        .add("searchPropagatedAlarms", describe(_searchPropagatedAlarms));
    return form.text();
}

}  // namespace cloud
