#pragma once

// The record bases and the strict readers every cloud record uses: required fields
// must be present with their JSON type, optional ones may be absent or null, and
// nothing is coerced. Failures are client::JsonError.

#include "base/json.h"
#include "base/text_form.h"
#include "cloud/model/describe.h"
#include "cloud/model/entity_id.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

namespace cloud {

template <typename Id>
struct BaseData : IdBased<Id> {
    std::optional<qint64> createdTime;  // ms since the epoch
};

template <typename Id>
struct AdditionalInfoBased : BaseData<Id> {
    std::optional<client::Json> additionalInfo;  // a JSON object, passed through untouched
};

namespace record {

[[nodiscard]] EntityId readAnyId(const client::Json& object, std::string_view key);
[[nodiscard]] std::optional<EntityId> readAnyIdOpt(const client::Json& object, std::string_view key);

template <typename Id>
[[nodiscard]] Id readId(const client::Json& object, std::string_view key)
{
    return Id::from(readAnyId(object, key), client::json::keyLabel(key));
}

template <typename Id>
[[nodiscard]] std::optional<Id> readIdOpt(const client::Json& object, std::string_view key)
{
    const auto any = readAnyIdOpt(object, key);
    return any ? std::optional<Id>(Id::from(*any, client::json::keyLabel(key))) : std::nullopt;
}

template <typename E>
[[nodiscard]] E readEnum(const client::Json& object, std::string_view key, E (*fromString)(const QString&))
{
    return fromString(client::json::read<QString>(object, key));
}

template <typename E>
[[nodiscard]] std::optional<E> readEnumOpt(const client::Json& object, std::string_view key,
                                           E (*fromString)(const QString&))
{
    const auto text = client::json::readOpt<QString>(object, key);
    return text ? std::optional<E>(fromString(*text)) : std::nullopt;
}

// A present value must be a list of texts.
[[nodiscard]] std::optional<QStringList> readStringListOpt(const client::Json& object, std::string_view key);

[[nodiscard]] client::Json stringList(const QStringList& list);

// Optional values written only when set.
template <typename T>
void putWhenSet(client::Json& out, const char* key, const std::optional<T>& value)
{
    if (!value)
        return;
    if constexpr (std::is_same_v<T, QString>)
        out[key] = client::str(*value);
    else if constexpr (std::is_same_v<T, QStringList>)
        out[key] = stringList(*value);
    else if constexpr (std::is_base_of_v<EntityId, T>)
        out[key] = value->toJson();
    else
        out[key] = *value;
}

// Optional values written in every case, as null when none.
template <typename T>
void putOrNull(client::Json& out, const char* key, const std::optional<T>& value)
{
    out[key] = nullptr;
    putWhenSet(out, key, value);
}

// The base fields, read after a record's own fields (additionalInfo, createdTime, id).
template <typename Id>
void readBase(const client::Json& object, BaseData<Id>& base)
{
    base.createdTime = client::json::readOpt<qint64>(object, "createdTime");
    if (client::json::hasValue(object, "id"))
        base.id = Id::from(HasUuid::fromJson(object.at("id")), client::json::keyLabel("id"));
}

template <typename Id>
void readBase(const client::Json& object, AdditionalInfoBased<Id>& base)
{
    const client::Json* info = client::json::readObjectOpt(object, "additionalInfo");
    base.additionalInfo = info ? std::optional<client::Json>(*info) : std::nullopt;
    readBase(object, static_cast<BaseData<Id>&>(base));
}

// A new object holding the base keys: "id", "createdTime", then "additionalInfo".
template <typename Id>
[[nodiscard]] client::Json writeBase(const BaseData<Id>& base)
{
    client::Json out = client::Json::object();
    putWhenSet(out, "id", base.id);
    putWhenSet(out, "createdTime", base.createdTime);
    return out;
}

template <typename Id>
[[nodiscard]] client::Json writeBase(const AdditionalInfoBased<Id>& base)
{
    client::Json out = writeBase(static_cast<const BaseData<Id>&>(base));
    putWhenSet(out, "additionalInfo", base.additionalInfo);
    return out;
}

// A record's text form begun with the base fields: "id", "createdTime", then
// "additionalInfo"; the record adds its own after them.
template <typename Id>
[[nodiscard]] client::TextForm baseForm(QString name, const BaseData<Id>& base)
{
    client::TextForm form = client::TextForm::braced(std::move(name));
    form.add("id", describe(base.id)).add("createdTime", describe(base.createdTime));
    return form;
}

template <typename Id>
[[nodiscard]] client::TextForm baseForm(QString name, const AdditionalInfoBased<Id>& base)
{
    client::TextForm form = baseForm(std::move(name), static_cast<const BaseData<Id>&>(base));
    form.add("additionalInfo", describe(base.additionalInfo));
    return form;
}

}  // namespace record
}  // namespace cloud
