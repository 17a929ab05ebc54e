/*
 * Builds the entity count, entity data and alarm data queries as JSON and as readable text. Each
 * level adds to the one below: the count query gives the entity filter and key filters, and the
 * data queries put their page link and field lists after them.
 */
#include "cloud_client/model/entity_data_query.h"

#include "cloud_client/model/text_form.h"

#include <QStringList>

namespace cloud {

using client::Json;

namespace {

// Two items a and b give "[a, b]", and an empty list gives "[]".
template <typename T>
QString listText(const QList<T>& items)
{
    QStringList parts;
    for (const auto& item : items)
        parts << item.toString();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

// The filter must not be null, as toJson and addFields use it unchecked. It is shared and const,
// so copies of a query can hold the same one.
EntityCountQuery::EntityCountQuery(std::shared_ptr<const EntityFilter> entityFilter, QList<KeyFilter> keyFilters)
    : _entityFilter(std::move(entityFilter)), _keyFilters(std::move(keyFilters))
{
}

Json EntityCountQuery::toJson() const
{
    Json out = Json::object();
    out["entityFilter"] = _entityFilter->toJson();
    Json filters = Json::array();
    for (const auto& filter : _keyFilters)
        filters.push_back(filter.toJson());
    out["keyFilters"] = std::move(filters);
    return out;
}

void EntityCountQuery::addFields(TextForm& form) const
{
    form.add("entityFilter", _entityFilter->toString()).add("keyFilters", listText(_keyFilters));
}

QString EntityCountQuery::toString() const
{
    TextForm form(QStringLiteral("EntityCountQuery"));
    addFields(form);
    return form.str();
}

QString EntityDataQuery::toString() const
{
    TextForm form(QStringLiteral("EntityDataQuery"));
    addFields(form);
    form.add("pageLink", pageLink())
        .add("entityFields", listText(entityFields()))
        .add("latestValues", listText(latestValues()));
    return form.str();
}

// Three neighbouring parameters have the same type, so swapped lists still compile; the order is
// alarm fields, entity fields, latest values.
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
    // The cloud:: prefix reaches the free function for key lists, which this class's own toJson
    // would otherwise hide.
    out["alarmFields"] = cloud::toJson(_alarmFields);
    return out;
}

QString AlarmDataQuery::toString() const
{
    TextForm form(QStringLiteral("AlarmDataQuery"));
    // Adds the entity filter and key filters, so they come first in the text.
    addFields(form);
    form.add("pageLink", pageLink())
        .add("entityFields", listText(entityFields()))
        .add("latestValues", listText(latestValues()))
        .add("alarmFields", listText(_alarmFields));
    return form.str();
}

}  // namespace cloud
