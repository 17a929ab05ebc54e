#pragma once

// How a cloud record's fields appear in its diagnostic text, built with
// client::TextForm::braced: "Asset{name: a, type: b, label: null}". Texts as they
// are, JSON as compact JSON, ids and enums by their own text, absent as "null".

#include "base/json.h"
#include "base/text_form.h"
#include "cloud/model/entity_id.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

namespace cloud {

[[nodiscard]] QString describe(const QString& value);
[[nodiscard]] QString describe(const QStringList& value);
[[nodiscard]] QString describe(const client::Json& value);
[[nodiscard]] QString describe(bool value);
[[nodiscard]] QString describe(qint64 value);
[[nodiscard]] QString describe(const EntityId& value);

template <typename T>
[[nodiscard]] QString describe(const T& value)
    requires std::is_enum_v<T>
{
    return toString(value);
}

template <typename T>
[[nodiscard]] QString describe(const T& value)
    requires requires { value.toString(); } && (!std::is_base_of_v<EntityId, T>)
{
    return value.toString();
}

template <typename T>
[[nodiscard]] QString describe(const std::optional<T>& value)
{
    return value ? describe(*value) : QStringLiteral("null");
}

}  // namespace cloud
