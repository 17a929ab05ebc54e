/*
 * Keeps the contacts of the last read or save and computes the complete list that an add, edit or
 * delete would store. The with… and without methods return a candidate and leave the held items
 * alone; the caller saves it and passes it to replace() on success, so a failed save needs no
 * undoing. Candidates are given only while the last read was good.
 */
#include "view_models/alarm/alarm_contacts_list.h"

namespace client {

namespace {

QString folded(const std::optional<QString>& text)
{
    return text ? text->trimmed().toLower() : QString();
}

}  // namespace

const AlarmContactsList::Item* AlarmContactsList::item(quint64 serial) const
{
    for (const Item& each : _items) {
        // The pointer goes into the held list, so it must not be kept across loaded() or
        // replace().
        if (each.serial == serial)
            return &each;
    }
    return nullptr;
}

void AlarmContactsList::loaded(const QList<AlarmContact>& contacts)
{
    _items.clear();
    // Numbering goes on across reads, so a serial from before a reload finds nothing instead of
    // another contact.
    for (const AlarmContact& contact : contacts)
        _items.append({_nextSerial++, contact});
    _read = Read::loaded;
}

void AlarmContactsList::readFailed(Read how)
{
    // Pass a failure here: Read::loaded would make the old list editable.
    _read = how;
}

QList<AlarmContactsList::Item> AlarmContactsList::shown(const QString& search) const
{
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return _items;
    QList<Item> out;
    for (const Item& each : _items) {
        const AlarmContact& c = each.contact;
        if (folded(c.name).contains(needle) || folded(c.phone).contains(needle) || folded(c.email).contains(needle))
            out.append(each);
    }
    return out;
}

std::optional<QList<AlarmContactsList::Item>> AlarmContactsList::withAdded(const AlarmContact& contact)
{
    if (!editable())
        return std::nullopt;
    // The serial is used up even if the save fails, which leaves a harmless gap.
    QList<Item> out{{_nextSerial++, contact}};
    out += _items;
    return out;
}

std::optional<QList<AlarmContactsList::Item>> AlarmContactsList::withEdited(quint64 serial, const AlarmContact& edited)
{
    if (!editable())
        return std::nullopt;
    qsizetype at = -1;
    if (edited.id) {
        for (qsizetype i = 0; i < _items.size() && at < 0; ++i) {
            // Ids are compared exactly, blanks and case included. A match wins over the serial:
            // with ids "a" and "b", editing the second contact into id "a" replaces the first.
            if (_items[i].contact.id == edited.id)
                at = i;
        }
    }
    for (qsizetype i = 0; i < _items.size() && at < 0; ++i) {
        if (_items[i].serial == serial)
            at = i;
    }
    if (at < 0)
        return std::nullopt;
    QList<Item> out = _items;
    // A new serial marks a new record, so a card still holding the old one no longer finds it.
    out[at] = {_nextSerial++, edited};
    return out;
}

std::optional<QList<AlarmContactsList::Item>> AlarmContactsList::without(quint64 serial) const
{
    if (!editable())
        return std::nullopt;
    QList<Item> out = _items;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].serial == serial) {
            out.removeAt(i);
            return out;
        }
    }
    return std::nullopt;
}

QList<AlarmContact> AlarmContactsList::contactsOf(const QList<Item>& items)
{
    QList<AlarmContact> out;
    for (const Item& each : items)
        out.append(each.contact);
    return out;
}

}  // namespace client
