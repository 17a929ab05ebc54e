#pragma once

// The content of one enabled link card of the cloud connection form: the maker
// endpoint choice, the connection fields, "More Options" and "Topic Configuration".
// No section saves: each change goes at once to the form as an edit of its link.

#include "instrument/rpc/cloud_connection/cloud_connection_config.h"
#include "ui/components/glyph_icon.h"

#include <QFrame>
#include <QHash>
#include <QObject>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace client {

class CloudConnectionForm;

// Which expansion cards are open, by title and icon, for as long as the window it
// belongs to lives (the main window: the whole run). Not stored across runs.
class ExpansionMemory final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The memory of `window`, made on first use.
    [[nodiscard]] static ExpansionMemory& of(QWidget* window);

    [[nodiscard]] bool isOpen(const QString& key) const { return _open.value(key, false); }
    void setOpen(const QString& key, bool open) { _open.insert(key, open); }

private:
    QHash<QString, bool> _open;
};

// A flat outlined card with a header (icon, title, arrow) that opens and closes its
// content; the state is kept in `memory` under its title and icon.
class ExpansionCard final : public QFrame {
    Q_OBJECT
public:
    ExpansionCard(const QString& title, Glyph icon, ExpansionMemory& memory, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* content() const { return _content; }
    [[nodiscard]] QWidget* header() const { return _header; }
    [[nodiscard]] bool isOpen() const { return _open; }
    void toggle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _show();

    ExpansionMemory& _memory;
    QString _key;
    bool _open;
    QWidget* _header;
    QToolButton* _arrow;
    QWidget* _content;
};

// The two maker endpoints as radio buttons, for a link on the maker platform.
class TarvelinConnectionFields final : public QWidget {
    Q_OBJECT
public:
    TarvelinConnectionFields(CloudConnectionForm& form, int index, QWidget* parent = nullptr);

    void refresh(const CloudConnectionConfig& link);
    [[nodiscard]] QRadioButton* newPlatform() const { return _new; }
    [[nodiscard]] QRadioButton* oldPlatform() const { return _old; }

private:
    CloudConnectionForm& _form;
    QRadioButton* _new;
    QRadioButton* _old;
};

// Server, port, client id, user name and password: filled once from `link`.
class ConnectionFieldsSection final : public QWidget {
    Q_OBJECT
public:
    ConnectionFieldsSection(CloudConnectionForm& form, int index, const CloudConnectionConfig& link,
                            QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* host() const { return _host; }
    [[nodiscard]] QLineEdit* port() const { return _port; }
    [[nodiscard]] QLineEdit* clientId() const { return _clientId; }
    [[nodiscard]] QLineEdit* username() const { return _username; }
    [[nodiscard]] QLineEdit* password() const { return _password; }

private:
    QLineEdit* _host;
    QLineEdit* _port;
    QLineEdit* _clientId;
    QLineEdit* _username;
    QLineEdit* _password;
};

// "More Options": QoS, keep-alive, data format, clean session; redrawn from the
// link's JSON form.
class AdvancedOptionsSection final : public QWidget {
    Q_OBJECT
public:
    AdvancedOptionsSection(CloudConnectionForm& form, int index, ExpansionMemory& memory, QWidget* parent = nullptr);

    void refresh(const Json& link);
    [[nodiscard]] ExpansionCard* card() const { return _card; }
    [[nodiscard]] QComboBox* qos() const { return _qos; }
    [[nodiscard]] QLabel* qosNote() const { return _qosNote; }
    [[nodiscard]] QLineEdit* keepAlive() const { return _keepAlive; }
    [[nodiscard]] QComboBox* payloadFormat() const { return _format; }
    [[nodiscard]] QCheckBox* cleanSession() const { return _clean; }

private:
    ExpansionCard* _card;
    QComboBox* _qos;
    QLabel* _qosNote;
    QLineEdit* _keepAlive;
    QComboBox* _format;
    QCheckBox* _clean;
};

// "Topic Configuration": the telemetry, attribute and command topics.
class TopicsSection final : public QWidget {
    Q_OBJECT
public:
    TopicsSection(CloudConnectionForm& form, int index, ExpansionMemory& memory, QWidget* parent = nullptr);

    void refresh(const Json& link);
    [[nodiscard]] ExpansionCard* card() const { return _card; }
    [[nodiscard]] QLineEdit* telemetry() const { return _telemetry; }
    [[nodiscard]] QLineEdit* attributes() const { return _attributes; }
    [[nodiscard]] QLineEdit* commands() const { return _commands; }

private:
    ExpansionCard* _card;
    QLineEdit* _telemetry;
    QLineEdit* _attributes;
    QLineEdit* _commands;
};

}  // namespace client
