#pragma once

// Key filters narrow an entity query by the value of one key. Only text comparisons
// exist; the compared value is a default text and, optionally, an attribute of a
// dynamic source (the current user).

#include "base/json.h"
#include "cloud/model/entity_key.h"

#include <QString>

#include <memory>
#include <optional>

namespace cloud {

enum class EntityKeyValueType { STRING };
enum class FilterPredicateType { STRING };
enum class StringOperation { EQUAL };
enum class DynamicValueSourceType { CURRENT_USER };

[[nodiscard]] QString toShortString(EntityKeyValueType value);
[[nodiscard]] QString toShortString(FilterPredicateType value);
[[nodiscard]] QString toShortString(StringOperation value);
[[nodiscard]] QString toShortString(DynamicValueSourceType value);
[[nodiscard]] QString toString(EntityKeyValueType value);
[[nodiscard]] QString toString(FilterPredicateType value);
[[nodiscard]] QString toString(StringOperation value);
[[nodiscard]] QString toString(DynamicValueSourceType value);

class DynamicValue final {
public:
    DynamicValue(DynamicValueSourceType sourceType, QString sourceAttribute, bool inherit = false)
        : _sourceType(sourceType), _sourceAttribute(std::move(sourceAttribute)), _inherit(inherit)
    {
    }

    [[nodiscard]] client::Json toJson() const;  // {"sourceType", "sourceAttribute", "inherit"}
    [[nodiscard]] QString toString() const;

private:
    DynamicValueSourceType _sourceType;
    QString _sourceAttribute;
    bool _inherit;
};

class FilterPredicateValue final {
public:
    explicit FilterPredicateValue(QString defaultValue, std::optional<DynamicValue> dynamicValue = std::nullopt)
        : _defaultValue(std::move(defaultValue)), _dynamicValue(std::move(dynamicValue))
    {
    }

    // {"defaultValue", "dynamicValue"} (null without one); the user value is never written.
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;

private:
    QString _defaultValue;
    std::optional<QString> _userValue;  // never set
    std::optional<DynamicValue> _dynamicValue;
};

class KeyFilterPredicate {
public:
    virtual ~KeyFilterPredicate() = default;

    [[nodiscard]] virtual FilterPredicateType getType() const = 0;
    // Starts with "type".
    [[nodiscard]] virtual client::Json toJson() const = 0;
    [[nodiscard]] virtual QString toString() const = 0;
};

class StringFilterPredicate final : public KeyFilterPredicate {
public:
    StringFilterPredicate(StringOperation operation, FilterPredicateValue value, bool ignoreCase = false)
        : _operation(operation), _value(std::move(value)), _ignoreCase(ignoreCase)
    {
    }

    [[nodiscard]] FilterPredicateType getType() const override { return FilterPredicateType::STRING; }
    // {"type": "STRING", "operation", "value", "ignoreCase"}
    [[nodiscard]] client::Json toJson() const override;
    [[nodiscard]] QString toString() const override;

private:
    StringOperation _operation;
    FilterPredicateValue _value;
    bool _ignoreCase;
};

class KeyFilter final {
public:
    KeyFilter(EntityKey key, EntityKeyValueType valueType, StringFilterPredicate predicate)
        : _key(std::move(key)), _valueType(valueType), _predicate(std::move(predicate))
    {
    }

    // The filter every caller builds: the key's text equals, case and all, the
    // current user's attribute `sourceAttribute` (the empty text without one).
    [[nodiscard]] static KeyFilter equalsCurrentUser(EntityKey key, QString sourceAttribute);

    [[nodiscard]] client::Json toJson() const;  // {"key", "valueType", "predicate"}
    [[nodiscard]] QString toString() const;

private:
    EntityKey _key;
    EntityKeyValueType _valueType;
    StringFilterPredicate _predicate;
};

}  // namespace cloud
