#pragma once

// The manual add form: an instrument id (required), a name and an address, both
// optional. It stores nothing itself: Add hands the trimmed entry to the opener's
// callback, shows "successful" and closes the page. The address is an IPv4 address
// or a host name, optionally with ":" and a port (an instrument on another port than
// the default); anything else is refused with its reason under the field.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace client {

class AppBar;
class Clock;

struct DeviceSaveItem {
    QString deviceId;                  // trimmed, never empty
    std::optional<QString> name;       // trimmed; none when empty
    std::optional<QString> ipAddress;  // the host of the address; none when it is empty
    std::optional<quint16> port;       // when the address named one

    bool operator==(const DeviceSaveItem&) const = default;
};

class DeviceSave final : public QWidget {
    Q_OBJECT
public:
    using SaveCallback = std::function<void(const DeviceSaveItem&)>;

    DeviceSave(SaveCallback onSave, Clock& clock, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* idField() const { return _id; }
    [[nodiscard]] QLineEdit* nameField() const { return _name; }
    [[nodiscard]] QLineEdit* ipField() const { return _ip; }
    [[nodiscard]] QPushButton* addButton() const { return _add; }
    // The validators' texts under the fields; empty when valid.
    [[nodiscard]] QString idError() const;
    [[nodiscard]] QString ipError() const;

    // The Add button.
    void save();

Q_SIGNALS:
    // After the callback was called, before the page closes.
    void saved(const client::DeviceSaveItem& item);

private:
    void _validate();
    void _refreshButton();

    SaveCallback _onSave;
    Clock& _clock;
    AppBar* _bar = nullptr;
    QLineEdit* _id = nullptr;
    QLineEdit* _name = nullptr;
    QLineEdit* _ip = nullptr;
    QLabel* _idError = nullptr;
    QLabel* _ipError = nullptr;
    QPushButton* _add = nullptr;
    bool _idEdited = false;
    bool _saving = false;
};

}  // namespace client
