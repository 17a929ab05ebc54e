#include "cloud/model/entity_key.h"

#include "cloud/model/describe.h"
#include "cloud/model/enum_names.h"

namespace cloud {

using client::Json;

namespace {
constexpr std::array<const char*, 7> kKeyTypeNames{"ATTRIBUTE",   "CLIENT_ATTRIBUTE", "SHARED_ATTRIBUTE",
                                                    "SERVER_ATTRIBUTE", "TIME_SERIES", "ENTITY_FIELD",
                                                    "ALARM_FIELD"};
constexpr std::array<const char*, 2> kDirectionNames{"ASC", "DESC"};
}  // namespace

EntityKeyType entityKeyTypeFromString(const QString& text) { return enumFromName<EntityKeyType>(text, kKeyTypeNames); }
QString toShortString(EntityKeyType value) { return enumName(value, kKeyTypeNames); }
QString toString(EntityKeyType value) { return QStringLiteral("EntityKeyType.") + toShortString(value); }

QString toShortString(EntityDataSortOrderDirection value) { return enumName(value, kDirectionNames); }
QString toString(EntityDataSortOrderDirection value)
{
    return QStringLiteral("EntityDataSortOrderDirection.") + toShortString(value);
}

Json EntityKey::toJson() const
{
    Json out = Json::object();
    out["type"] = client::str(toShortString(_type));
    out["key"] = client::str(_key);
    return out;
}

QString EntityKey::toString() const
{
    return client::TextForm::braced(QStringLiteral("EntityKey")).add("type", describe(_type)).add("key", describe(_key)).text();
}

Json toJson(const QList<EntityKey>& keys)
{
    Json out = Json::array();
    for (const auto& key : keys)
        out.push_back(key.toJson());
    return out;
}

Json EntityDataSortOrder::toJson() const
{
    Json out = Json::object();
    out["key"] = _key.toJson();
    out["direction"] = client::str(toShortString(_direction));
    return out;
}

QString EntityDataSortOrder::toString() const
{
    return client::TextForm::braced(QStringLiteral("EntityDataSortOrder")).add("key", describe(_key)).add("direction", describe(_direction)).text();
}

}  // namespace cloud
