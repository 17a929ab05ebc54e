/*
 * Converts a list of lights to and from JSON, text and a hash. LightList deals with the list
 * itself and leaves each element to LightItem, so the format of a single light is settled in one
 * place.
 */
#include "instrument/rpc/light_list.h"

#include "base/text_form.h"

namespace client {

LightItem LightItem::fromJson(const Json& json)
{
    json::expectObject(json, "light");
    return {json::readWholeInt(json, "lightNum"), json::readWholeInt(json, "dutyCycle")};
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
    return TextForm(QStringLiteral("LightItem")).add("lightNum", lightNum).add("dutyCycle", dutyCycle).text();
}

LightList LightList::fromJson(const Json& json)
{
    json::expectObject(json, "light list");
    // A local copy, so the loop does not rest on a temporary. An empty array passes and gives no
    // lights.
    const Json items = json::expectArray(json::read<Json>(json, "lights"), json::keyLabel("lights"));
    LightList list;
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
    return TextForm(QStringLiteral("LightList")).add("lights", listText(lights)).text();
}

size_t qHash(const LightList& v, size_t seed)
{
    // Depends on order, matching equality: the same lights listed in another order are another
    // value.
    return qHashRange(v.lights.begin(), v.lights.end(), seed);
}

}  // namespace client
