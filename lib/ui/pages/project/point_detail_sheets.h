#pragma once

// The point data overview's pop-ups, each a sheet that closes with its answer
// (closeSheet) or with nothing on "Cancel":
// - PointPickerSheet: "All" and one box per point; closes with the ticked ids
//   (QStringList) in the points' order.
// - AggregationSheet: a working copy of type and interval; closes with
//   {"type": int, "hours": int}.
// - DatePickSheet: a calendar on one day; closes with the QDate.

#include "services/project/monitoring_point.h"
#include "view_models/office/point_detail_values.h"

#include <QDate>
#include <QSet>
#include <QWidget>

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QPushButton;

namespace client {

class PointPickerSheet final : public QWidget {
    Q_OBJECT
public:
    PointPickerSheet(QList<MonitoringPoint> points, QSet<QString> pending, QWidget* parent = nullptr);

    [[nodiscard]] QCheckBox* allBox() const { return _all; }
    [[nodiscard]] QLabel* countLabel() const { return _count; }
    [[nodiscard]] const QList<QCheckBox*>& pointBoxes() const { return _boxes; }
    [[nodiscard]] QPushButton* confirmButton() const { return _confirm; }
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }
    [[nodiscard]] QStringList pendingIds() const;

private:
    void _refresh();

    QList<MonitoringPoint> _points;
    QSet<QString> _pending;
    QCheckBox* _all;
    QLabel* _count;
    QList<QCheckBox*> _boxes;
    QPushButton* _confirm;
    QPushButton* _cancel;
};

class AggregationSheet final : public QWidget {
    Q_OBJECT
public:
    AggregationSheet(AggregationType type, qint64 hours, QWidget* parent = nullptr);

    [[nodiscard]] AggregationType type() const { return _type; }
    [[nodiscard]] qint64 hours() const { return _hours; }
    [[nodiscard]] const QList<QPushButton*>& typeTags() const { return _typeTags; }
    [[nodiscard]] const QList<QPushButton*>& intervalTags() const { return _intervalTags; }
    [[nodiscard]] QPushButton* confirmButton() const { return _confirm; }
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }

private:
    void _refresh();

    AggregationType _type;
    qint64 _hours;
    QList<QPushButton*> _typeTags;
    QList<QPushButton*> _intervalTags;
    QPushButton* _confirm;
    QPushButton* _cancel;
};

class DatePickSheet final : public QWidget {
    Q_OBJECT
public:
    DatePickSheet(const QString& title, QDate day, QWidget* parent = nullptr);

    [[nodiscard]] QCalendarWidget* calendar() const { return _calendar; }
    [[nodiscard]] QPushButton* confirmButton() const { return _confirm; }

private:
    QCalendarWidget* _calendar;
    QPushButton* _confirm;
};

}  // namespace client
