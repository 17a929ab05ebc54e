/*
 * Joins the strings of a TXT record into lines and splits such lines into keys and values.
 */
#include "services/device_discovery/txt_fields.h"

#include <QStringList>

namespace client {

QString txtText(const std::vector<std::string>& strings)
{
    QStringList lines;
    for (const auto& s : strings)
        lines << QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return lines.join(QLatin1Char('\n'));
}

QHash<QString, QString> parseTxtText(const QString& text)
{
    QHash<QString, QString> fields;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // "path=/a=b" gives the key "path" and the value "/a=b". Empty text gives one entry with
        // an empty key.
        if (equals < 0)
            fields.insert(line, QString());
        else
            fields.insert(line.left(equals), line.mid(equals + 1));
    }
    return fields;
}

}  // namespace client
