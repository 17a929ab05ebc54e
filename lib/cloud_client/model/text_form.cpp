/*
 * Turns single field values into diagnostic text: a string stays as it is, and a list is joined
 * inside brackets, so a and b read "[a, b]" and an empty list "[]".
 */
#include "cloud_client/model/text_form.h"

namespace cloud {

QString describe(const QString& value) { return value; }
QString describe(const QStringList& value) { return QLatin1Char('[') + value.join(QStringLiteral(", ")) + QLatin1Char(']'); }
QString describe(const client::Json& value) { return client::json::dumpString(value); }
QString describe(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString describe(qint64 value) { return QString::number(value); }
QString describe(const EntityId& value) { return value.toString(); }

}  // namespace cloud
