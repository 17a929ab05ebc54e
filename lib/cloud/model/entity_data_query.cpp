/*
 * Serializes count, entity and alarm queries in layers. EntityCountQuery writes the filter and key
 * filters, the data query template adds the page link and key lists, and AlarmDataQuery adds the
 * alarm fields last. The text forms follow a similar path: each toString opens a form under its
 * own class name, calls addFields for the shared part and then appends the rest.
 */
#include "cloud/model/entity_data_query.h"

#include "cloud/model/describe.h"

#include <QStringList>

namespace cloud {

using client::Json;

namespace {

// Works for any item type with a toString() member; an empty list gives "[]".
template <typename T>
QString listText(const QList<T>& items)
{
    QStringList parts;
    for (const auto& item : items)
        parts << item.toString();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

// The filter pointer must not be null, because toJson, addFields and entityFilter() dereference it
// without a check.
EntityCountQuery::EntityCountQuery(std::shared_ptr<const EntityFilter> entityFilter, QList<KeyFilter> keyFilters)
    : _entityFilter(std::move(entityFilter)), _keyFilters(std::move(keyFilters))
{
}

Json EntityCountQuery::toJson() const
{
    Json out = Json::object();
    // Virtual call: the concrete filter supplies its own "type" and keys.
    out["entityFilter"] = _entityFilter->toJson();
    Json filters = Json::array();
    for (const auto& filter : _keyFilters)
        filters.push_back(filter.toJson());
    out["keyFilters"] = std::move(filters);
    return out;
}

void EntityCountQuery::addFields(client::TextForm& form) const
{
    form.add("entityFilter", describe(_entityFilter->toString())).add("keyFilters", describe(listText(_keyFilters)));
}

QString EntityCountQuery::toString() const
{
    auto form = client::TextForm::braced(QStringLiteral("EntityCountQuery"));
    addFields(form);
    return form.text();
}

QString EntityDataQuery::toString() const
{
    auto form = client::TextForm::braced(QStringLiteral("EntityDataQuery"));
    addFields(form);
    form.add("pageLink", describe(pageLink()))
        .add("entityFields", describe(listText(entityFields())))
        .add("latestValues", describe(listText(latestValues())));
    return form.text();
}

// Takes alarmFields before entityFields, whereas the base constructor has no such parameter. The
// three key lists share one type, so swapped arguments would still compile.
AlarmDataQuery::AlarmDataQuery(std::shared_ptr<const EntityFilter> entityFilter, AlarmDataPageLink pageLink,
                               QList<EntityKey> alarmFields, QList<EntityKey> entityFields,
                               QList<EntityKey> latestValues, QList<KeyFilter> keyFilters)
    : AbstractDataQuery(std::move(entityFilter), std::move(pageLink), std::move(entityFields),
                        std::move(latestValues), std::move(keyFilters)),
      _alarmFields(std::move(alarmFields))
{
}

Json AlarmDataQuery::toJson() const
{
    Json out = AbstractDataQuery::toJson();
    // Qualified because the member toJson hides the free function for key lists.
    out["alarmFields"] = cloud::toJson(_alarmFields);
    return out;
}

QString AlarmDataQuery::toString() const
{
    auto form = client::TextForm::braced(QStringLiteral("AlarmDataQuery"));
    addFields(form);
    form.add("pageLink", describe(pageLink()))
        .add("entityFields", describe(listText(entityFields())))
        .add("latestValues", describe(listText(latestValues())))
        .add("alarmFields", describe(listText(_alarmFields)));
    return form.text();
}

}  // namespace cloud
