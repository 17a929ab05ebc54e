/*
 * Holds the contacts being edited for a project's alarm settings and works out what a save has to
 * send. replaceLoaded() sets the list and a JSON snapshot of it as baseline; add, edit and remove
 * change the list in place, and contactsChanged() compares a fresh snapshot with the baseline.
 * planSave() joins that result with the changed thresholds into one set of attributes, or returns
 * the message to show. The same normalised JSON form serves for comparing and for saving.
 */
#include "view_models/alarm/project_alarm_config.h"

#include "base/l10n/gen/app_l10n.h"
#include "model/monitoring_type.h"
#include "services/project/alarm_contact_store.h"

#include <QStringList>

namespace client {

namespace {

std::string trimmedText(const std::optional<QString>& text)
{
    return str(text ? text->trimmed() : QString());
}

QString trimmedId(const AlarmContact& contact)
{
    return contact.id ? contact.id->trimmed() : QString();
}

AlarmContact copyOf(const AlarmContact& contact)
{
    // The round trip through JSON carries over exactly what toJson() writes and fromJson() reads.
    return AlarmContact::fromJson(contact.toJson());
}

}  // namespace

QList<ThresholdMetric> enabledMonitoringMetrics(const SysDictionaries& dictionaries)
{
    QList<ThresholdMetric> metrics;
    const auto found = dictionaries.find(QStringLiteral("monitoring-metric"));
    if (found == dictionaries.end())
        return metrics;
    QStringList taken;
    for (const SysDictOption& option : found->second) {
        const QString code = option.code.trimmed();
        // Codes are compared after trimming, so " temp" and "temp" give one metric, at the place
        // of the first. A disabled entry is skipped before its code is noted, so a later enabled
        // one with the same code still counts.
        if (!option.enabled || code.isEmpty() || taken.contains(code))
            continue;
        taken << code;
        metrics.append({code, code});
    }
    return metrics;
}

Json contactMapForSave(const AlarmContact& contact)
{
    Json map = Json::object();
    // Missing values are written out as null, "" or true rather than left out, so every contact
    // has the same keys and equal contacts give equal text.
    map["createdTime"] = contact.createdTime ? Json(*contact.createdTime) : Json(nullptr);
    map["name"] = trimmedText(contact.name);
    map["phone"] = trimmedText(contact.phone);
    map["email"] = trimmedText(contact.email);
    map["enabled"] = contact.enabled.value_or(true);
    // An unset and an empty severity list both become null, so switching between them is no
    // change.
    if (contact.alarmSeverities && !contact.alarmSeverities->isEmpty()) {
        Json names = Json::array();
        for (const auto severity : *contact.alarmSeverities)
            names.push_back(str(cloud::toShortString(severity)));
        map["alarmSeverities"] = std::move(names);
    } else {
        map["alarmSeverities"] = nullptr;
    }
    map["id"] = trimmedText(contact.id);
    return map;
}

QString contactsSnapshot(const QList<AlarmContact>& contacts)
{
    // Order counts: the same contacts in another sequence give a different snapshot. Blanks around
    // a text do not, as "Ann " and "Ann" are written alike.
    Json list = Json::array();
    for (const AlarmContact& contact : contacts)
        list.push_back(contactMapForSave(contact));
    return qs(list.dump());
}

QString contactHeadline(const AlarmContact& contact)
{
    // The first text that is not blank wins, e-mail before name before phone.
    for (const auto* text : {&contact.email, &contact.name, &contact.phone}) {
        const QString trimmed = *text ? (*text)->trimmed() : QString();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QStringLiteral("-");
}

QString contactSeveritiesText(const AlarmContact& contact, const l10n::AppL10n& t)
{
    if (!contact.alarmSeverities || contact.alarmSeverities->isEmpty())
        return QStringLiteral("-");
    QStringList labels;
    for (const auto severity : *contact.alarmSeverities)
        labels << alarmSeverityLabel(t, cloud::toShortString(severity));
    return labels.join(QLatin1Char('/'));
}

ProjectAlarmConfig::ProjectAlarmConfig(const QList<AlarmContact>& contacts)
{
    replaceLoaded(contacts);
}

void ProjectAlarmConfig::_setItems(const QList<AlarmContact>& contacts)
{
    _items.clear();
    for (const AlarmContact& contact : contacts)
        _items.append({_nextSerial++, copyOf(contact)});
}

void ProjectAlarmConfig::replaceLoaded(const QList<AlarmContact>& contacts)
{
    _setItems(contacts);
    // Taken from the held copies, not from the argument, so anything the JSON copy altered does
    // not show up as an edit.
    _initialContactsJson = contactsSnapshot(this->contacts());
}

QList<AlarmContact> ProjectAlarmConfig::contacts() const
{
    QList<AlarmContact> out;
    for (const Item& item : _items)
        out.append(item.contact);
    return out;
}

const ProjectAlarmConfig::Item* ProjectAlarmConfig::item(quint64 serial) const
{
    for (const Item& item : _items) {
        if (item.serial == serial)
            return &item;
    }
    return nullptr;
}

bool ProjectAlarmConfig::add(const AlarmContact& contact)
{
    if (_locked)
        return false;
    // New contacts go to the front, and the saved list has that order too.
    _items.prepend({_nextSerial++, contact});
    return true;
}

bool ProjectAlarmConfig::edit(quint64 serial, const AlarmContact& edited)
{
    if (_locked)
        return false;
    const QString id = trimmedId(edited);
    qsizetype at = -1;
    if (!id.isEmpty()) {
        for (qsizetype i = 0; i < _items.size() && at < 0; ++i) {
            // The id decides first, trimmed on both sides, and the serial only when no id matches.
            // The first match is replaced and later ones with the same id stay.
            if (trimmedId(_items[i].contact) == id)
                at = i;
        }
    }
    for (qsizetype i = 0; i < _items.size() && at < 0; ++i) {
        if (_items[i].serial == serial)
            at = i;
    }
    if (at < 0)
        return false;
    // The edited record gets a fresh serial, so the caller must look it up anew; the old serial no
    // longer finds it.
    _items[at] = {_nextSerial++, edited};
    return true;
}

bool ProjectAlarmConfig::remove(quint64 serial)
{
    const Item* deleted = item(serial);
    if (_locked || !deleted)
        return false;
    // Copied before the removal, because `deleted` points into the list that removeIf() changes.
    const QString id = trimmedId(deleted->contact);
    _items.removeIf([&](const Item& item) {
        // Every contact sharing the trimmed id goes as well. A blank id matches nothing but the
        // chosen serial, otherwise deleting one contact without an id would delete them all.
        return item.serial == serial || (!id.isEmpty() && trimmedId(item.contact) == id);
    });
    return true;
}

bool ProjectAlarmConfig::contactsChanged() const
{
    // While locked the answer is no, which also keeps the contacts out of planSave().
    return !_locked && contactsSnapshot(contacts()) != _initialContactsJson;
}

ProjectAlarmConfig::SavePlan ProjectAlarmConfig::planSave(const ThresholdSettingController& thresholds,
                                                          const QList<ThresholdMetric>& metrics,
                                                          const l10n::AppL10n& t) const
{
    // All thresholds are validated first, so an invalid one blocks the save even if only contacts
    // changed.
    const ThresholdValidationResult valid = thresholds.validate(metrics, t);
    if (!valid.isValid)
        return valid.message.value_or(t.invalidThresholdSettings());
    Json attributes = thresholds.changedAttributes();
    const bool contactsDiffer = contactsChanged();
    if (attributes.empty() && !contactsDiffer)
        return t.noChangesDetected();
    if (contactsDiffer) {
        // The list is written whole, never as a difference. After the last contact is removed an
        // empty array is sent, which replaces the stored ones.
        Json list = Json::array();
        for (const Item& item : _items)
            list.push_back(contactMapForSave(item.contact));
        attributes[kAlarmContactsKey] = std::move(list);
    }
    return attributes;
}

}  // namespace client
