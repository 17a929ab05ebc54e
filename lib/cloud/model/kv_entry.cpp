#include "cloud/model/kv_entry.h"

#include "base/json.h"

namespace cloud {

QString BasicKvEntry::toString() const { return QStringLiteral("BasicKvEntry{key: ") + _key + QLatin1Char('}'); }

QString BasicKvEntry::typedText(const char* kind, const QString& value) const
{
    return QString::fromLatin1(kind) + QStringLiteral("{value: ") + value + QStringLiteral("} ")
        + BasicKvEntry::toString();
}

QString StringDataEntry::toString() const { return typedText("StringDataEntry", _value); }
QString LongDataEntry::toString() const { return typedText("LongDataEntry", QString::number(_value)); }
// A real keeps its fraction in the text ("5.0"), as the wire shows it.
QString DoubleDataEntry::toString() const { return typedText("DoubleDataEntry", client::json::dumpString(_value)); }
QString BooleanDataEntry::toString() const
{
    return typedText("BooleanDataEntry", _value ? QStringLiteral("true") : QStringLiteral("false"));
}
QString JsonDataEntry::toString() const { return typedText("JsonDataEntry", _value); }

QString BaseAttributeKvEntry::toString() const
{
    return QStringLiteral("BaseAttributeKvEntry{lastUpdateTs: ") + QString::number(_lastUpdateTs)
        + QStringLiteral(", kv: ") + _kv->toString() + QLatin1Char('}');
}

QString BasicTsKvEntry::toString() const
{
    return QStringLiteral("BasicTsKvEntry{ts: ") + QString::number(_ts) + QStringLiteral(", kv: ") + _kv->toString()
        + QLatin1Char('}');
}

}  // namespace cloud
