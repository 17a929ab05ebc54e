#pragma once

// The manual add form: an instrument id (required), a name and an IP address, both
// optional. It stores nothing itself: Add hands the trimmed entry to the opener's
// callback, shows "successful" and closes the page. An address holding "/", "@" or
// "?" is refused under its field, since it would put a path, user or query into the
// instrument's URL.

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
    std::optional<QString> ipAddress;  // trimmed; none when empty

    bool operator==(const DeviceSaveItem&) const = default;
};

// True for an address the form lets through.
[[nodiscard]] bool isAcceptableAddress(const QString& trimmedAddress);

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
