#pragma once

// What the project alarm configuration page edits, without its widgets: the metrics
// of its threshold table, the contact list with its snapshot, the local add, edit and
// delete, and the one attribute object a save writes.
//
// Contacts are held with a serial of their own: an edit or a delete names the item it
// started on, so a list replaced meanwhile (the contact load) finds nothing to change.

#include "base/json.h"
#include "services/project/alarm_contact.h"
#include "services/sys_dictionaries.h"
#include "view_models/threshold/threshold_setting_controller.h"

#include <QList>
#include <QString>

#include <variant>

namespace l10n {
class AppL10n;
}

namespace client {

// The enabled options of "monitoring-metric" in order, codes trimmed, empty and
// repeated codes skipped; each code is also its label.
[[nodiscard]] QList<ThresholdMetric> enabledMonitoringMetrics(const SysDictionaries& dictionaries);

// The normalised form the page compares and stores: the seven keys in order, texts
// trimmed and never null, "enabled" true when absent, no severities as null.
[[nodiscard]] Json contactMapForSave(const AlarmContact& contact);
[[nodiscard]] QString contactsSnapshot(const QList<AlarmContact>& contacts);

// The card's first line: the trimmed e-mail, else name, else phone, else "-".
[[nodiscard]] QString contactHeadline(const AlarmContact& contact);
// "Warning/Major", or "-" without severities.
[[nodiscard]] QString contactSeveritiesText(const AlarmContact& contact, const l10n::AppL10n& t);

class ProjectAlarmConfig final {
public:
    struct Item {
        quint64 serial = 0;
        AlarmContact contact;
    };

    // A toast to show instead of writing, or the attributes to write.
    using SavePlan = std::variant<QString, Json>;

    // Starts from the contacts that came with the project (copies).
    explicit ProjectAlarmConfig(const QList<AlarmContact>& contacts = {});

    [[nodiscard]] const QList<Item>& items() const { return _items; }
    [[nodiscard]] QList<AlarmContact> contacts() const;

    // A loaded list: copies of it become the list and the snapshot.
    void replaceLoaded(const QList<AlarmContact>& contacts);
    // While the stored list is not known (failed or unreadable), the list cannot be
    // edited and a save leaves it out.
    void setContactsLocked(bool locked) { _locked = locked; }
    [[nodiscard]] bool contactsLocked() const { return _locked; }

    // First in the list. False while locked.
    bool add(const AlarmContact& contact);
    // Into the place of the first contact with the same non-empty trimmed id, else of
    // the item `serial`; false when neither is there or while locked.
    bool edit(quint64 serial, const AlarmContact& edited);
    // The item `serial` and every contact with its non-empty trimmed id; false when
    // nothing went or while locked.
    bool remove(quint64 serial);
    [[nodiscard]] const Item* item(quint64 serial) const;

    [[nodiscard]] bool contactsChanged() const;
    // Validates the thresholds for `metrics`, then: "No changes detected", or the
    // changed thresholds in key order and, when the (unlocked) list changed, last
    // "externalAlarmContacts" as an array of contactMapForSave objects.
    [[nodiscard]] SavePlan planSave(const ThresholdSettingController& thresholds,
                                    const QList<ThresholdMetric>& metrics, const l10n::AppL10n& t) const;

private:
    void _setItems(const QList<AlarmContact>& contacts);

    QList<Item> _items;
    QString _initialContactsJson;
    quint64 _nextSerial = 1;
    bool _locked = false;
};

}  // namespace client
