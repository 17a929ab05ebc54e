/*
 * Supplies the plain-type overloads that the header's template for optional values calls once it
 * has unwrapped a value.
 */
#include "cloud/model/describe.h"

namespace cloud {

// No quotes are added, so the text "null" looks the same as an absent value.
QString describe(const QString& value) { return value; }
QString describe(const QStringList& value) { return client::listText(value); }
QString describe(const client::Json& value) { return client::json::dumpString(value); }
QString describe(bool value) { return client::boolText(value); }
QString describe(qint64 value) { return QString::number(value); }
QString describe(const EntityId& value) { return value.toString(); }

}  // namespace cloud
