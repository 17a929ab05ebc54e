#include "cloud/model/key_filter.h"

#include "cloud/model/describe.h"
#include "cloud/model/enum_names.h"

namespace cloud {

using client::Json;

namespace {
constexpr std::array<const char*, 1> kStringNames{"STRING"};
constexpr std::array<const char*, 1> kOperationNames{"EQUAL"};
constexpr std::array<const char*, 1> kSourceNames{"CURRENT_USER"};
}  // namespace

QString toShortString(EntityKeyValueType value) { return enumName(value, kStringNames); }
QString toShortString(FilterPredicateType value) { return enumName(value, kStringNames); }
QString toShortString(StringOperation value) { return enumName(value, kOperationNames); }
QString toShortString(DynamicValueSourceType value) { return enumName(value, kSourceNames); }
QString toString(EntityKeyValueType value) { return QStringLiteral("EntityKeyValueType.") + toShortString(value); }
QString toString(FilterPredicateType value) { return QStringLiteral("FilterPredicateType.") + toShortString(value); }
QString toString(StringOperation value) { return QStringLiteral("StringOperation.") + toShortString(value); }
QString toString(DynamicValueSourceType value)
{
    return QStringLiteral("DynamicValueSourceType.") + toShortString(value);
}

Json DynamicValue::toJson() const
{
    Json out = Json::object();
    out["sourceType"] = client::str(toShortString(_sourceType));
    out["sourceAttribute"] = client::str(_sourceAttribute);
    out["inherit"] = _inherit;
    return out;
}

QString DynamicValue::toString() const
{
    return client::TextForm::braced(QStringLiteral("DynamicValue"))
        .add("sourceType", describe(_sourceType))
        .add("sourceAttribute", describe(_sourceAttribute))
        .add("inherit", describe(_inherit))
        .text();
}

Json FilterPredicateValue::toJson() const
{
    Json out = Json::object();
    out["defaultValue"] = client::str(_defaultValue);
    out["dynamicValue"] = _dynamicValue ? _dynamicValue->toJson() : Json(nullptr);
    return out;
}

QString FilterPredicateValue::toString() const
{
    return client::TextForm::braced(QStringLiteral("FilterPredicateValue"))
        .add("defaultValue", describe(_defaultValue))
        .add("userValue", describe(_userValue))
        .add("dynamicValue", describe(_dynamicValue))
        .text();
}

Json StringFilterPredicate::toJson() const
{
    Json out = Json::object();
    out["type"] = client::str(toShortString(getType()));
    out["operation"] = client::str(toShortString(_operation));
    out["value"] = _value.toJson();
    out["ignoreCase"] = _ignoreCase;
    return out;
}

QString StringFilterPredicate::toString() const
{
    return client::TextForm::braced(QStringLiteral("StringFilterPredicate"))
        .add("operation", describe(_operation))
        .add("value", describe(_value))
        .add("ignoreCase", describe(_ignoreCase))
        .text();
}

KeyFilter KeyFilter::equalsCurrentUser(EntityKey key, QString sourceAttribute)
{
    const DynamicValue source(DynamicValueSourceType::CURRENT_USER, std::move(sourceAttribute), false);
    return KeyFilter(std::move(key), EntityKeyValueType::STRING,
                     StringFilterPredicate(StringOperation::EQUAL, FilterPredicateValue(QString(), source), false));
}

Json KeyFilter::toJson() const
{
    Json out = Json::object();
    out["key"] = _key.toJson();
    out["valueType"] = client::str(toShortString(_valueType));
    out["predicate"] = _predicate.toJson();
    return out;
}

QString KeyFilter::toString() const
{
    return client::TextForm::braced(QStringLiteral("KeyFilter"))
        .add("key", describe(_key))
        .add("valueType", describe(_valueType))
        .add("predicate", describe(_predicate))
        .text();
}

}  // namespace cloud
