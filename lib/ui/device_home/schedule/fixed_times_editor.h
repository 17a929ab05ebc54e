#pragma once

// The fixed start times of the fixed-time trigger: a dashed box "Please add a time"
// while there are none, else the times as chips with a Delete button each and,
// below 288 times, an add button. Adding opens the "Fixed time" hour and minute
// picker at 00:00. Changes are reported as whole new lists.

#include <QList>
#include <QString>
#include <QWidget>

class QToolButton;

namespace client {

class FlowLayout;

// The dashed outline of the empty box, corners of radius 6, in `color`; a click on
// it is reported.
class DashedBox final : public QWidget {
    Q_OBJECT
public:
    DashedBox(const QString& text, const QColor& color, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString _text;
    QColor _color;
};

class FixedTimesEditor final : public QWidget {
    Q_OBJECT
public:
    explicit FixedTimesEditor(QWidget* parent = nullptr);

    void setTimes(const QList<QString>& times);
    [[nodiscard]] const QList<QString>& times() const { return _times; }

    [[nodiscard]] DashedBox* emptyBox() const { return _empty; }
    [[nodiscard]] QToolButton* addButton() const { return _add; }
    [[nodiscard]] QList<QToolButton*> chipDeleteButtons() const;

    // Opens the picker; its confirmation adds the time chosen.
    void openPicker();

Q_SIGNALS:
    void timesChanged(const QList<QString>& times);

private:
    QList<QString> _times;
    DashedBox* _empty;
    QWidget* _chips;
    FlowLayout* _flow;
    QToolButton* _add;
};

}  // namespace client
