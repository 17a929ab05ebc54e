#pragma once

// The start or end field of a custom window: the label at the left (88 wide), the
// time right-aligned, no input filter, the message under it. A value given from
// outside that differs from the previous one and from the text shown replaces the
// text, the cursor at its end; so the user's own typing is never disturbed.

#include <QWidget>

class QLabel;
class QLineEdit;

namespace client {

class ScheduleTimeInput final : public QWidget {
    Q_OBJECT
public:
    ScheduleTimeInput(const QString& label, const QString& value, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* edit() const { return _edit; }
    [[nodiscard]] QString text() const;
    void setValue(const QString& value);
    void setError(const QString& message);
    [[nodiscard]] QString error() const;

Q_SIGNALS:
    void edited(const QString& text);

private:
    QString _value;
    QLineEdit* _edit;
    QLabel* _error;
};

}  // namespace client
