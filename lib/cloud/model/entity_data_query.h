/*
 * Defines the query classes as a chain: a count query holds what to match, a template adds paging
 * and the keys to return, and two final classes fix the page link type. Each level's toJson calls
 * the one below it and adds its own keys, which gives the key order described next. None of these
 * methods is virtual, so a query has to be serialized through its concrete type.
 */
#pragma once

// Entity and alarm queries: a filter, optional key filters, a page link and the
// keys to return. Written with every list present (empty when none), keys in the
// order "entityFilter", "keyFilters", "pageLink", "entityFields", "latestValues"
// and, for alarms, "alarmFields".

#include "base/json.h"
#include "base/text_form.h"
#include "cloud/model/entity_data_page_link.h"
#include "cloud/model/entity_filter.h"
#include "cloud/model/entity_key.h"
#include "cloud/model/key_filter.h"

#include <QList>

#include <memory>

namespace cloud {


// Usable on its own for counting and also the base of the data queries. Calling toJson through a
// reference to this class writes only the filter and key filters, even if the object is a data
// query.
class EntityCountQuery {
public:
    explicit EntityCountQuery(std::shared_ptr<const EntityFilter> entityFilter, QList<KeyFilter> keyFilters = {});

    [[nodiscard]] const EntityFilter& entityFilter() const { return *_entityFilter; }
    [[nodiscard]] const QList<KeyFilter>& keyFilters() const { return _keyFilters; }

    [[nodiscard]] client::Json toJson() const;  // "entityFilter", "keyFilters"
    [[nodiscard]] QString toString() const;

protected:
    // Shared part of the text form, for derived classes to call right after opening a form with
    // their own name.
    void addFields(client::TextForm& form) const;

private:
    // Shared and const, so copying a query copies the pointer and several queries can use one
    // filter. Must not be null.
    std::shared_ptr<const EntityFilter> _entityFilter;
    QList<KeyFilter> _keyFilters;
};

// PageLink is stored by its own type rather than as a base link, so an alarm link keeps its status
// and severity lists and its own toJson is the one called. The type needs a toJson() method.
template <typename PageLink>
class AbstractDataQuery : public EntityCountQuery {
public:
    AbstractDataQuery(std::shared_ptr<const EntityFilter> entityFilter, PageLink pageLink,
                      QList<EntityKey> entityFields = {}, QList<EntityKey> latestValues = {},
                      QList<KeyFilter> keyFilters = {})
        : EntityCountQuery(std::move(entityFilter), std::move(keyFilters)),
          _pageLink(std::move(pageLink)),
          _entityFields(std::move(entityFields)),
          _latestValues(std::move(latestValues))
    {
    }

    [[nodiscard]] const PageLink& pageLink() const { return _pageLink; }
    [[nodiscard]] const QList<EntityKey>& entityFields() const { return _entityFields; }
    [[nodiscard]] const QList<EntityKey>& latestValues() const { return _latestValues; }

    [[nodiscard]] client::Json toJson() const
    {
        client::Json out = EntityCountQuery::toJson();
        out["pageLink"] = _pageLink.toJson();
        out["entityFields"] = cloud::toJson(_entityFields);
        out["latestValues"] = cloud::toJson(_latestValues);
        return out;
    }

private:
    PageLink _pageLink;
    QList<EntityKey> _entityFields;
    QList<EntityKey> _latestValues;
};

// Adds no data and no toJson: the inherited one already writes all its keys. Only the class name
// and field list of the text form are its own.
class EntityDataQuery final : public AbstractDataQuery<EntityDataPageLink> {
public:
    using AbstractDataQuery::AbstractDataQuery;

    [[nodiscard]] QString toString() const;
};

// Needs its own toJson for "alarmFields", which hides the inherited one.
class AlarmDataQuery final : public AbstractDataQuery<AlarmDataPageLink> {
public:
    // alarmFields has no default, so an alarm query must state them, if only as an empty list.
    AlarmDataQuery(std::shared_ptr<const EntityFilter> entityFilter, AlarmDataPageLink pageLink,
                   QList<EntityKey> alarmFields, QList<EntityKey> entityFields = {},
                   QList<EntityKey> latestValues = {}, QList<KeyFilter> keyFilters = {});

    [[nodiscard]] const QList<EntityKey>& alarmFields() const { return _alarmFields; }

    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;

private:
    QList<EntityKey> _alarmFields;
};

}  // namespace cloud
