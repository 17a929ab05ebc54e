/*
 * Builds three pop-up forms that edit values of their own, so cancelling one hands no change to
 * the caller. In the point and aggregation sheets a click alters the working copy (`_pending`, or
 * `_type` with `_hours`) and then calls `_refresh`, which sets the boxes or tags again from that
 * copy. Confirming passes the copy to closeSheet as the answer. The date sheet needs no refresh,
 * as its calendar holds the chosen day until it is confirmed.
 */
#include "ui/pages/project/point_detail_sheets.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/flow_layout.h"
#include "ui/components/modal_overlay.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantMap>

namespace client {

namespace {

QLabel* titleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Hands the two buttons back through the reference parameters and wires only "Cancel", which
// closes `parent` without an answer; so `parent` must be the sheet itself. Each sheet connects
// `confirm` on its own, since the answers differ. The row has no owner until the caller adds it to
// a layout.
QHBoxLayout* buttonRow(QPushButton*& cancel, QPushButton*& confirm, QWidget* parent)
{
    const auto& t = l10n::AppL10n::of();
    auto* row = new QHBoxLayout;
    cancel = new QPushButton(t.cancel(), parent);
    confirm = new QPushButton(t.confirm(), parent);
    confirm->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, parent, [parent] { closeSheet(parent); });
    return row;
}

// Checkable, so that the `:checked` style can mark the choice. Tags are not grouped here: the
// sheet's `_refresh` is what keeps one choice per row.
QPushButton* tag(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setCheckable(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #dcdfe6; border-radius: 2px; padding: 4px 10px; }"
                                         "QPushButton:checked { border-color: #1677ff; color: #1677ff; }"));
    return button;
}

}  // namespace

PointPickerSheet::PointPickerSheet(QList<MonitoringPoint> points, QSet<QString> pending, QWidget* parent)
    : QWidget(parent), _points(std::move(points)), _pending(std::move(pending))
{
    const auto& t = l10n::AppL10n::of();
    auto* column = new QVBoxLayout(this);
    column->addWidget(titleLabel(t.selectMonitoringPointsTitle(), this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Only the rows scroll: the title and the buttons sit in the outer column, so a long point
    // list cannot push them out of view.
    scroll->setMaximumHeight(360);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    auto* allRow = new QHBoxLayout;
    _all = new QCheckBox(t.selectAllPoints(), body);
    _count = new QLabel(body);
    allRow->addWidget(_all, 1);
    allRow->addWidget(_count);
    rows->addLayout(allRow);
    for (const MonitoringPoint& point : std::as_const(_points)) {
        auto* box = new QCheckBox(point.label, body);
        // The id is copied into the handler, as the handler outlives this loop step.
        const QString id = point.id.id();
        connect(box, &QCheckBox::clicked, this, [this, id](bool ticked) {
            if (ticked)
                _pending.insert(id);
            else
                _pending.remove(id);
            _refresh();
        });
        rows->addWidget(box);
        _boxes << box;
    }
    rows->addStretch();
    scroll->setWidget(body);
    column->addWidget(scroll);
    column->addLayout(buttonRow(_cancel, _confirm, this));
    // `clicked` comes from the user only, while `setChecked` in `_refresh` emits `toggled`; that
    // is why refreshing the boxes does not run these handlers again.
    connect(_all, &QCheckBox::clicked, this, [this](bool ticked) {
        // Starting from an empty set makes a tick leave exactly the ids of `_points`, and an
        // untick leave none.
        _pending.clear();
        if (ticked) {
            for (const MonitoringPoint& p : std::as_const(_points))
                _pending.insert(p.id.id());
        }
        _refresh();
    });
    // Must follow the button row above, which is what assigns `_confirm`.
    connect(_confirm, &QPushButton::clicked, this, [this] { closeSheet(this, pendingIds()); });
    _refresh();
}

// Walks `_points` instead of the set, because a QSet keeps no order. With points A, B, C, ticking
// C and then A still gives A, C.
QStringList PointPickerSheet::pendingIds() const
{
    QStringList ids;
    for (const MonitoringPoint& p : _points) {
        if (_pending.contains(p.id.id()))
            ids << p.id.id();
    }
    return ids;
}

void PointPickerSheet::_refresh()
{
    const int total = static_cast<int>(_points.size());
    _all->setChecked(static_cast<int>(_pending.size()) == total);
    _count->setText(l10n::AppL10n::of().pointsSelectedOf(static_cast<int>(_pending.size()), total));
    // `_boxes` and `_points` run in parallel: box i was made from point i, and neither list
    // changes after construction.
    for (qsizetype i = 0; i < _boxes.size(); ++i)
        _boxes[i]->setChecked(_pending.contains(_points[i].id.id()));
}

AggregationSheet::AggregationSheet(AggregationType type, qint64 hours, QWidget* parent)
    : QWidget(parent), _type(type), _hours(hours)
{
    const auto& t = l10n::AppL10n::of();
    auto* column = new QVBoxLayout(this);
    column->addWidget(titleLabel(t.dataAggregation(), this));
    column->addWidget(new QLabel(t.aggregationTypeCaption(), this));
    auto* types = new QWidget(this);
    auto* typeFlow = new FlowLayout(types, 8);
    // The order matters: `_refresh` compares a tag's position with the number of the enum value,
    // so this list must follow the enum's numbering from 0.
    for (AggregationType each : {AggregationType::none, AggregationType::average, AggregationType::max,
                                 AggregationType::min}) {
        QPushButton* button = tag(aggregationTypeLabel(each), types);
        connect(button, &QPushButton::clicked, this, [this, each] {
            _type = each;
            _refresh();
        });
        typeFlow->addWidget(button);
        _typeTags << button;
    }
    column->addWidget(types);
    column->addWidget(new QLabel(t.aggregationIntervalCaption(), this));
    auto* intervals = new QWidget(this);
    auto* intervalFlow = new FlowLayout(intervals, 8);
    for (int each : aggregationIntervalHours()) {
        QPushButton* button = tag(durationLabel(each), intervals);
        connect(button, &QPushButton::clicked, this, [this, each] {
            _hours = each;
            _refresh();
        });
        intervalFlow->addWidget(button);
        _intervalTags << button;
    }
    column->addWidget(intervals);
    column->addLayout(buttonRow(_cancel, _confirm, this));
    // The enum travels as its plain number, so the receiver has to cast "type" back to
    // AggregationType.
    connect(_confirm, &QPushButton::clicked, this, [this] {
        QVariantMap answer;
        answer[QStringLiteral("type")] = static_cast<int>(_type);
        answer[QStringLiteral("hours")] = static_cast<qlonglong>(_hours);
        closeSheet(this, answer);
    });
    _refresh();
}

// Also restores the tag that was clicked: a second click on a checked button unchecks it first,
// and this checks it again because the value is unchanged.
void AggregationSheet::_refresh()
{
    for (qsizetype i = 0; i < _typeTags.size(); ++i)
        _typeTags[i]->setChecked(static_cast<int>(i) == static_cast<int>(_type));
    // Position i must mean the same interval as when the tags were built from this list. If
    // `_hours` is not in the list no tag is checked, and confirming returns that value all the
    // same.
    for (qsizetype i = 0; i < _intervalTags.size(); ++i)
        _intervalTags[i]->setChecked(aggregationIntervalHours()[i] == _hours);
}

DatePickSheet::DatePickSheet(const QString& title, QDate day, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(titleLabel(title, this));
    _calendar = new QCalendarWidget(this);
    _calendar->setSelectedDate(day);
    column->addWidget(_calendar);
    // A local is enough for "Cancel": buttonRow has already connected it, and the sheet owns it as
    // its parent.
    QPushButton* cancel = nullptr;
    column->addLayout(buttonRow(cancel, _confirm, this));
    connect(_confirm, &QPushButton::clicked, this, [this] { closeSheet(this, _calendar->selectedDate()); });
}

}  // namespace client
