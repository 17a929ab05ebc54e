/*
 * Converts alarm contacts between JSON objects and typed values, one at a time or as a whole list.
 * Reading and writing both take the severity names from cloud::toShortString, so a name that
 * toJson writes is one that severityNamed finds again. Absent values are written as explicit
 * nulls.
 */
#include "services/project/alarm_contact.h"

#include <array>

namespace client {

namespace {

// severityNamed searches only this array: a severity left out here would be written by toJson and
// then refused by fromJson.
constexpr std::array kSeverities{cloud::AlarmSeverity::CRITICAL, cloud::AlarmSeverity::MAJOR,
                                 cloud::AlarmSeverity::MINOR, cloud::AlarmSeverity::WARNING,
                                 cloud::AlarmSeverity::INDETERMINATE};

cloud::AlarmSeverity severityNamed(const QString& name)
{
    for (const auto severity : kSeverities) {
        if (cloud::toShortString(severity) == name)
            return severity;
    }
    throw JsonError(json::keyLabel("alarmSeverities") + ": unknown severity \"" + str(name) + "\"");
}

// `if constexpr` keeps only the branch that fits T: a QString goes through str() first, while
// numbers and truth values are assigned as they are.
template <typename T>
void putOrNull(Json& out, const char* key, const std::optional<T>& value)
{
    if (!value)
        out[key] = nullptr;
    else if constexpr (std::is_same_v<T, QString>)
        out[key] = str(*value);
    else
        out[key] = *value;
}

}  // namespace

AlarmContact AlarmContact::fromJson(const Json& map)
{
    json::expectObject(map, "alarm contact");
    AlarmContact contact;
    contact.createdTime = json::readOpt<qint64>(map, "createdTime");
    contact.name = json::readOpt<QString>(map, "name");
    contact.phone = json::readOpt<QString>(map, "phone");
    contact.email = json::readOpt<QString>(map, "email");
    contact.enabled = json::readOpt<bool>(map, "enabled");
    if (const auto it = map.find("alarmSeverities"); it != map.end() && it->is_array()) {
        QList<cloud::AlarmSeverity> severities;
        for (const Json& element : *it) {
            if (element.is_string())
                severities.append(severityNamed(qs(element.get<std::string>())));
        }
        // An array holding one known name and the number 5 gives one severity; [5] and [] give
        // none, so an empty stored array becomes null when written back.
        if (!severities.isEmpty())
            contact.alarmSeverities = std::move(severities);
    }
    contact.id = json::readOpt<QString>(map, "id");
    return contact;
}

Json AlarmContact::toJson() const
{
    Json out = Json::object();
    putOrNull(out, "createdTime", createdTime);
    putOrNull(out, "name", name);
    putOrNull(out, "phone", phone);
    putOrNull(out, "email", email);
    putOrNull(out, "enabled", enabled);
    if (alarmSeverities) {
        Json names = Json::array();
        for (const auto severity : *alarmSeverities)
            names.push_back(str(cloud::toShortString(severity)));
        out["alarmSeverities"] = std::move(names);
    } else {
        out["alarmSeverities"] = nullptr;
    }
    putOrNull(out, "id", id);
    return out;
}

// Order and duplicates are kept, and ids are not compared. One bad element throws out of the loop,
// so no partial list is returned.
QList<AlarmContact> alarmContactsFromJson(const Json& list)
{
    json::expectArray(list, "externalAlarmContacts");
    QList<AlarmContact> contacts;
    for (const Json& element : list)
        contacts.append(AlarmContact::fromJson(element));
    return contacts;
}

}  // namespace client
