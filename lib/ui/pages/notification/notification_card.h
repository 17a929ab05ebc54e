#pragma once

// One inbox message in the list: the title, a dot in its severity colour beside the
// detail, a divider, the time and one button, "Got it" while unread (enabled unless
// its mark-read runs) or a disabled "Read". The card itself takes no taps.

#include "ui/pages/notification/notification_view_data.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace client {

class NotificationCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 124;

    NotificationCard(NotificationViewData row, bool marking, QWidget* parent = nullptr);

    [[nodiscard]] const NotificationViewData& row() const { return _row; }
    [[nodiscard]] QPushButton* button() const { return _button; }
    [[nodiscard]] QString timeText() const;
    void setMarking(bool marking);

Q_SIGNALS:
    void markReadClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NotificationViewData _row;
    QLabel* _time;
    QPushButton* _button;
};

}  // namespace client
