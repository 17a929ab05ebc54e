#pragma once

// What the alarm contacts page holds, without its widgets: the project's contacts as
// last read or saved, whether they may be changed, the search, and the whole lists
// that add, edit and delete save.
//
// Every contact is held with a serial of its own, so a card names the very record it
// shows: "by object" below means by that serial. A save that succeeded hands its list
// back (replace), and the records it kept keep their serials.

#include "services/project/alarm_contact.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

class AlarmContactsList final {
public:
    struct Item {
        quint64 serial = 0;
        AlarmContact contact;
    };
    // What the last read came to. Only a good read lets the list change: an empty or
    // stale list saved whole would replace the stored contacts.
    enum class Read { pending, loaded, failed, unreadable };

    [[nodiscard]] Read read() const { return _read; }
    [[nodiscard]] bool editable() const { return _read == Read::loaded; }
    [[nodiscard]] const QList<Item>& items() const { return _items; }
    [[nodiscard]] const Item* item(quint64 serial) const;

    // A good read: its contacts become the list.
    void loaded(const QList<AlarmContact>& contacts);
    // A read that failed or found no list in the stored value; the list is kept.
    void readFailed(Read how);

    // The items whose name, phone or e-mail (trimmed, lower case) holds the search text
    // (trimmed, lower case), in list order; all of them for an empty text.
    [[nodiscard]] QList<Item> shown(const QString& search) const;

    // The list a save writes, none when there is nothing to save or the list may not
    // change. Add: `contact` first, then the list.
    [[nodiscard]] std::optional<QList<Item>> withAdded(const AlarmContact& contact);
    // Edit: `edited` in the place of the first contact whose id (as stored) is its id,
    // else of the item `serial`.
    [[nodiscard]] std::optional<QList<Item>> withEdited(quint64 serial, const AlarmContact& edited);
    // Delete: the list without the item `serial`.
    [[nodiscard]] std::optional<QList<Item>> without(quint64 serial) const;
    // A saved list becomes the list.
    void replace(QList<Item> items) { _items = std::move(items); }

    [[nodiscard]] static QList<AlarmContact> contactsOf(const QList<Item>& items);

private:
    QList<Item> _items;
    Read _read = Read::pending;
    quint64 _nextSerial = 1;
};

}  // namespace client
