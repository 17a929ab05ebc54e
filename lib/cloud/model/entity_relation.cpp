#include "cloud/model/entity_relation.h"

#include "cloud/model/base_data.h"
#include "cloud/model/describe.h"
#include "cloud/model/enum_names.h"

namespace cloud {

using client::Json;
namespace json = client::json;

namespace {

constexpr std::array<const char*, 5> kGroupNames{"COMMON", "ALARM", "DASHBOARD", "RULE_CHAIN", "RULE_NODE"};

// The platform sends an object, older replies the JSON text of one; both are read.
std::optional<Json> readAdditionalInfo(const Json& map)
{
    const auto value = json::readOpt<Json>(map, "additionalInfo");
    if (!value)
        return std::nullopt;
    const std::string label = json::keyLabel("additionalInfo");
    if (value->is_object())
        return value;
    const QString text = json::as<QString>(*value, label);
    const auto parsed = json::tryParse(text.toUtf8());
    if (!parsed)
        throw client::JsonError(label + ": not JSON");
    json::expectObject(*parsed, label);
    return parsed;
}

}  // namespace

RelationTypeGroup relationTypeGroupFromString(const QString& text)
{
    return enumFromName<RelationTypeGroup>(text, kGroupNames);
}
QString toShortString(RelationTypeGroup value) { return enumName(value, kGroupNames); }
QString toString(RelationTypeGroup value) { return QStringLiteral("RelationTypeGroup.") + toShortString(value); }

EntityRelation::EntityRelation(EntityId from, EntityId to, QString type, RelationTypeGroup typeGroup,
                               std::optional<Json> additionalInfo)
    : from(std::move(from)),
      to(std::move(to)),
      type(std::move(type)),
      typeGroup(typeGroup),
      additionalInfo(std::move(additionalInfo))
{
}

EntityRelation EntityRelation::fromJson(const Json& map)
{
    json::expectObject(map, "relation");
    EntityId from = record::readAnyId(map, "from");
    EntityId to = record::readAnyId(map, "to");
    QString type = json::read<QString>(map, "type");
    const RelationTypeGroup group = record::readEnum(map, "typeGroup", &relationTypeGroupFromString);
    return EntityRelation(std::move(from), std::move(to), std::move(type), group, readAdditionalInfo(map));
}

Json EntityRelation::toJson() const
{
    Json out = Json::object();
    out["from"] = from.toJson();
    out["to"] = to.toJson();
    out["type"] = client::str(type);
    out["typeGroup"] = client::str(toShortString(typeGroup));
    record::putWhenSet(out, "additionalInfo", additionalInfo);
    return out;
}

QString EntityRelation::toString() const
{
    return client::TextForm::braced(QStringLiteral("EntityRelation"))
        .add("from", describe(from))
        .add("to", describe(to))
        .add("type", describe(type))
        .add("typeGroup", describe(typeGroup))
        .add("additionalInfo", describe(additionalInfo))
        .text();
}

}  // namespace cloud
