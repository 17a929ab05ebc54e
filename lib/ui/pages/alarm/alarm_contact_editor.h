#pragma once

// The bottom sheet that makes one alarm contact or edits one: contact name, phone,
// e-mail and severities (a dialog of WARNING, MAJOR and CRITICAL). Confirm checks the
// input (AlarmContactForm) and closes the sheet with the new record; the close icon,
// a click beside the sheet or Esc close it with none. It writes nothing.

#include "view_models/alarm/alarm_contact_form.h"

#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace client {

class AlarmContactEditor final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;
    static constexpr int kLabelWidth = 84;

    AlarmContactEditor(std::optional<AlarmContact> initialContact, Clock& clock, QWidget* parent = nullptr);

    // Opens the sheet over the window of `from` and waits: the record after a
    // confirmation, none for any other close.
    [[nodiscard]] static QCoro::Task<std::optional<AlarmContact>> show(QWidget* from, Clock& clock,
                                                                      std::optional<AlarmContact> initialContact);
    // What the sheet closed with, back as a record.
    [[nodiscard]] static std::optional<AlarmContact> resultOf(const QVariant& closedWith);

    [[nodiscard]] const AlarmContactForm& form() const { return _form; }
    [[nodiscard]] QLabel* titleLabel() const { return _title; }
    [[nodiscard]] QToolButton* closeButton() const { return _close; }
    [[nodiscard]] QLineEdit* nameField() const { return _name; }
    [[nodiscard]] QLineEdit* phoneField() const { return _phone; }
    [[nodiscard]] QLineEdit* emailField() const { return _email; }
    [[nodiscard]] QPushButton* severityButton() const { return _severity; }
    [[nodiscard]] QPushButton* confirmButton() const { return _confirm; }

    QCoro::Task<> pickSeverities();

Q_SIGNALS:
    // Just before the sheet closes with `contact`.
    void confirmed(const client::AlarmContact& contact);

private:
    void _handleConfirm();
    void _showSeverities();
    QWidget* _buildRow(const QString& label, QWidget* field, QWidget* parent);

    Clock& _clock;
    AlarmContactForm _form;
    QLabel* _title;
    QToolButton* _close;
    QLineEdit* _name;
    QLineEdit* _phone;
    QLineEdit* _email;
    QPushButton* _severity;
    QPushButton* _confirm;
};

// The severity dialog: one box per offered severity, ticked when in `selected`.
// Confirm closes it with the ticked names (QStringList, offered order); Cancel or a
// click beside it with none.
class SeverityPicker final : public QWidget {
    Q_OBJECT
public:
    explicit SeverityPicker(const QList<cloud::AlarmSeverity>& selected, QWidget* parent = nullptr);
    [[nodiscard]] static std::optional<QList<cloud::AlarmSeverity>> resultOf(const QVariant& closedWith);
};

}  // namespace client
