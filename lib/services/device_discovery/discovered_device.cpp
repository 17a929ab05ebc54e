/*
 * Renders a DiscoveredDevice as text and decides which ids are acceptable; the two functions share
 * no state.
 */
#include "services/device_discovery/discovered_device.h"

#include "base/text_form.h"

#include <algorithm>

namespace client {

QString DiscoveredDevice::toString() const
{
    return TextForm(QStringLiteral("DiscoveredDevice"))
        .add(u"name", name)
        .add(u"id", id)
        .add(u"ipAddress", ipAddress)
        .add(u"port", port ? std::optional<qint64>(*port) : std::nullopt)
        .add(u"model", model)
        .add(u"entityUuid", entityUuid)
        .add(u"pinTime", pinTime)
        .add(u"discoveredAt", discoveredAt.toString(Qt::ISODateWithMs))
        .text();
}

bool isAcceptableDeviceId(const QString& id)
{
    // Counts UTF-16 units, so 128 pass and 129 fail.
    if (id.size() > kMaxDeviceIdLength)
        return false;
    // The walk goes over UTF-16 units, so a character stored as a surrogate pair, such as an
    // emoji, makes the id unacceptable too.
    return std::none_of(id.begin(), id.end(), [](QChar c) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return c == QChar::ReplacementCharacter;
        }
    });
}

}  // namespace client
