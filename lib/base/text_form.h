#pragma once

// The diagnostic text of records, for log lines only: "Name(a: 1, b: x)", lists as
// "[a, b]", maps as "{key: value}", absent values as "null". Every record's toString
// goes through TextForm and listText so the forms agree across the client.

#include "base/json.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace client {

// "[a, b]"; "[]" when empty.
[[nodiscard]] QString listText(const QStringList& items);

template <typename Range, typename ToText>
[[nodiscard]] QString listText(const Range& items, ToText toText)
{
    QStringList parts;
    for (const auto& item : items)
        parts << toText(item);
    return listText(parts);
}

// The items' own toString().
template <typename Range>
[[nodiscard]] QString listText(const Range& items)
    requires requires(const Range& r) { r.begin()->toString(); }
{
    return listText(items, [](const auto& item) { return item.toString(); });
}

[[nodiscard]] QString boolText(bool value);  // true, false
// The shortest text that reads back as the same real, with at least one digit after
// the point: 1.0, 2.5, 0.001, 1e-7, 1e+21, NaN, Infinity.
[[nodiscard]] QString realText(double value);
[[nodiscard]] QString optText(const std::optional<QString>& value);
[[nodiscard]] QString optText(const std::optional<double>& value);
[[nodiscard]] QString optText(const std::optional<qint64>& value);
[[nodiscard]] QString optText(const std::optional<bool>& value);

// A JSON value the way replies are compared and logged: texts as they are, whole
// numbers as digits, reals by realText, maps as {key: value, ...}, lists as [a, b].
[[nodiscard]] QString valueText(const Json& value);

// "Name(a: 1, b: x)". The brackets and the separator between fields are the record's
// own where its form fixes them ("Name{a: 1}").
class TextForm {
public:
    explicit TextForm(QString name, QString open = QStringLiteral("("), QString close = QStringLiteral(")"),
                      QString separator = QStringLiteral(", "))
        : _name(std::move(name)), _open(std::move(open)), _close(std::move(close)), _separator(std::move(separator))
    {
    }

    // "Name{a: 1}"
    [[nodiscard]] static TextForm braced(QString name)
    {
        return TextForm(std::move(name), QStringLiteral("{"), QStringLiteral("}"));
    }

    TextForm& add(QAnyStringView field, const QString& value);
    TextForm& add(QAnyStringView field, const char* value) { return add(field, QString::fromUtf8(value)); }
    TextForm& add(QAnyStringView field, qint64 value) { return add(field, QString::number(value)); }
    TextForm& add(QAnyStringView field, int value) { return add(field, QString::number(value)); }
    TextForm& add(QAnyStringView field, bool value) { return add(field, boolText(value)); }
    TextForm& add(QAnyStringView field, double value) { return add(field, realText(value)); }
    template <typename T>
    TextForm& add(QAnyStringView field, const std::optional<T>& value)
    {
        return add(field, optText(value));
    }

    [[nodiscard]] QString text() const;

private:
    QString _name;
    QString _open;
    QString _close;
    QString _separator;
    QStringList _fields;
};

}  // namespace client
