/*
 * Converts single lights and whole lists of them to and from JSON, and renders them as text. The
 * list forms walk the lights in order and delegate each one to LightItem, adding only the
 * enclosing "lights" array.
 */
#include "client/api/light_list.h"

#include "client/api/common/api_utils.h"

namespace client {

LightItem LightItem::fromJson(const Json& json)
{
    json::expectObject(json, "light");
    return {readWholeInt(json, "lightNum"), readWholeInt(json, "dutyCycle")};
}

Json LightItem::toJson() const
{
    Json j = Json::object();
    j["lightNum"] = lightNum;
    j["dutyCycle"] = dutyCycle;
    return j;
}

QString LightItem::toString() const
{
    return textForm("LightItem", {QStringLiteral("lightNum: %1").arg(lightNum),
                                  QStringLiteral("dutyCycle: %1").arg(dutyCycle)});
}

LightList LightList::fromJson(const Json& json)
{
    json::expectObject(json, "light list");
    const Json items = json::expectArray(json::read<Json>(json, "lights"), "key \"lights\"");
    LightList list;
    // Nothing here catches, so an exception from a single entry abandons the whole list instead of
    // returning a partial one.
    for (const auto& item : items)
        list.lights.append(LightItem::fromJson(item));
    return list;
}

Json LightList::toJson() const
{
    Json items = Json::array();
    for (const auto& light : lights)
        items.push_back(light.toJson());
    Json j = Json::object();
    j["lights"] = std::move(items);
    return j;
}

QString LightList::toString() const
{
    QStringList items;
    for (const auto& light : lights)
        items << light.toString();
    return textForm("LightList", {QStringLiteral("lights: [") + items.join(QStringLiteral(", ")) + QLatin1Char(']')});
}

// The hash depends on order: the same lights listed in another order will normally give a
// different value.
size_t qHash(const LightList& v, size_t seed)
{
    return qHashRange(v.lights.begin(), v.lights.end(), seed);
}

}  // namespace client
