/*
 * Builds one-line text for a record: add() picks a describe overload from the field's static type
 * and stores "name: value", and str() joins the stored parts inside braces.
 */
#pragma once

// Diagnostic text of a record: "Asset{name: a, type: b, label: null}".

#include "client/common/json.h"
#include "cloud_client/model/entity_id.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

namespace cloud {

[[nodiscard]] QString describe(const QString& value);
[[nodiscard]] QString describe(const QStringList& value);
[[nodiscard]] QString describe(const client::Json& value);
// A string literal passed as a value lands here, since pointer to bool beats the conversion to
// QString.
[[nodiscard]] QString describe(bool value);
[[nodiscard]] QString describe(qint64 value);
[[nodiscard]] QString describe(const EntityId& value);

template <typename T>
[[nodiscard]] QString describe(const T& value)
    requires std::is_enum_v<T>
{
    return toString(value);
}

// Types derived from EntityId are kept out so that they reach the EntityId overload; this template
// would otherwise match them more closely.
template <typename T>
[[nodiscard]] QString describe(const T& value)
    requires requires { value.toString(); } && (!std::is_base_of_v<EntityId, T>)
{
    return value.toString();
}

// An unset value reads null; a set one goes through describe again, so an optional enum ends in
// its toString.
template <typename T>
[[nodiscard]] QString describe(const std::optional<T>& value)
{
    return value ? describe(*value) : QStringLiteral("null");
}

class TextForm {
public:
    explicit TextForm(QString className) : _className(std::move(className)) {}

    template <typename T>
    TextForm& add(const char* name, const T& value)
    {
        _parts << QString::fromLatin1(name) + QStringLiteral(": ") + describe(value);
        return *this;
    }

    [[nodiscard]] QString str() const
    {
        return _className + QLatin1Char('{') + _parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }

private:
    QString _className;
    QStringList _parts;
};

}  // namespace cloud
