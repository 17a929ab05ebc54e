/*
 * Builds the controls of the query editor and turns their use into changed copies of the current
 * query. Control goes round in a circle: a handler copies the bloc's query, alters it and passes
 * it to onChange, and the bloc's stateChanged signal later runs _refresh, which writes the new
 * state back into the widgets. Tags and their values sit in parallel lists, filled in the
 * constructor and read by index in _refresh. The handlers must react only to the user's own input,
 * or a refresh would send queries itself.
 */
#include "ui/device_home/measurement_tab/chart_query_row.h"

#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "state/measurement_chart_bloc.h"
#include "state/target_bloc.h"
#include "ui/components/flow_layout.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/target_picker.h"
#include "ui/components/toast.h"
#include "ui/device_home/measurement_tab/chart_options.h"
#include "ui/device_home/measurement_tab/date_time_picker.h"
#include "ui/device_home/transfer/transfer_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace client {
namespace {

// Restyles only on a change: a live reading redraws the row several times a second.
void markSelected(SelectableTag* tag, bool selected)
{
    if (tag->isChecked() != selected)
        tag->setSelected(selected);
}

const QString kDateTimeForm = QStringLiteral("yyyy-MM-dd HH:mm");
constexpr qint64 kOneHourS = 3600;

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A heading above a wrapping line of tags.
FlowLayout* tagSection(const QString& title, QVBoxLayout* column, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(heading(title, box));
    auto* tags = new QWidget(box);
    auto* flow = new FlowLayout(tags);
    inner->addWidget(tags);
    column->addWidget(box);
    return flow;
}

QPushButton* dateField(QWidget* parent)
{
    auto* field = new QPushButton(parent);
    field->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; border: 1px solid palette(mid);"
                                        " border-radius: 4px; background: palette(base); }"));
    return field;
}

}  // namespace

ChartQueryRow::ChartQueryRow(QString deviceId, TargetBloc& targetBloc, MeasurementChartBloc& chartBloc, Clock& clock,
                             QWidget* parent)
    : QWidget(parent), _deviceId(std::move(deviceId)), _targetBloc(targetBloc), _chartBloc(chartBloc), _clock(clock)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    auto* column = new QVBoxLayout(this);

    column->addWidget(heading(t.cqChartType(), this));
    _type = new QComboBox(this);
    for (const DataTypeItem& item : getDataTypeList())
        _type->addItem(item.label, static_cast<int>(item.type));
    // activated comes only from the user's choice, not from setCurrentIndex, so _refresh can move
    // the selection without sending a query.
    connect(_type, &QComboBox::activated, this, [this](int index) {
        const QVariant value = _type->itemData(index);
        if (!value.isValid())
            return;
        ChartQueryData1::Changes changes;
        changes.chartType = static_cast<MeasurementType>(value.toInt());
        onChange(query().copyWith(changes));
    });
    column->addWidget(_type);

    _categoryRow = new QWidget(this);
    auto* categoryColumn = new QVBoxLayout(_categoryRow);
    categoryColumn->setContentsMargins(0, 0, 0, 0);
    categoryColumn->addWidget(heading(t.cqChartCategory(), _categoryRow));
    _category = new QComboBox(_categoryRow);
    connect(_category, &QComboBox::activated, this, [this](int index) {
        const QVariant value = _category->itemData(index);
        if (!value.isValid())
            return;
        ChartQueryData1::Changes changes;
        changes.chartMetricGroup = static_cast<MeasurementMetricGroup>(value.toInt());
        onChange(query().copyWith(changes));
    });
    categoryColumn->addWidget(_category);
    column->addWidget(_categoryRow);

    _targetRow = new QWidget(this);
    auto* targetColumn = new QVBoxLayout(_targetRow);
    targetColumn->setContentsMargins(0, 0, 0, 0);
    targetColumn->addWidget(heading(t.cqSelectTarget(), _targetRow));
    _target = new QPushButton(_targetRow);
    _target->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    _target->setLayoutDirection(Qt::RightToLeft);  // the chevron at the end
    // The layout can change the button's width after its text was set, so each resize has to cut
    // the text anew.
    _target->installEventFilter(this);
    connect(_target, &QPushButton::clicked, this, &ChartQueryRow::pickTarget);
    targetColumn->addWidget(_target);
    column->addWidget(_targetRow);

    FlowLayout* realtime = tagSection(t.cqRealtime(), column, this);
    for (const TimeOption& option : getRealTimeOptions()) {
        auto* tag = new SelectableTag(option.label, false);
        // The duration is captured by value because option refers into a temporary list that is
        // gone when the loop ends.
        connect(tag, &QPushButton::clicked, this, [this, d = option.duration] { chooseWindow(true, d); });
        realtime->addWidget(tag);
        _realtimeTags.append(tag);
        _realtimeDurations.append(option.duration);
    }
    FlowLayout* history = tagSection(t.cqHistory(), column, this);
    for (const TimeOption& option : getHistoryTimeOptions()) {
        auto* tag = new SelectableTag(option.label, false);
        connect(tag, &QPushButton::clicked, this, [this, d = option.duration] { chooseWindow(false, d); });
        history->addWidget(tag);
        _historyTags.append(tag);
        _historyDurations.append(option.duration);
    }

    _rangeRow = new QWidget(this);
    auto* range = new QHBoxLayout(_rangeRow);
    range->setContentsMargins(0, 0, 0, 0);
    for (const bool isStart : {true, false}) {
        auto* half = new QVBoxLayout;
        half->addWidget(heading(isStart ? t.cqStartTime() : t.cqEndTime(), _rangeRow));
        QPushButton* field = dateField(_rangeRow);
        half->addWidget(field);
        range->addLayout(half, 1);
        (isStart ? _start : _end) = field;
    }
    connect(_start, &QPushButton::clicked, this, &ChartQueryRow::pickStartTime);
    connect(_end, &QPushButton::clicked, this, &ChartQueryRow::pickEndTime);
    column->addWidget(_rangeRow);

    column->addWidget(heading(t.cqAggregation(), this));
    FlowLayout* filters = tagSection(t.cqFilterMethod(), column, this);
    for (const FilterMethod method : filterMethodOrder()) {
        auto* tag = new SelectableTag(FilterMethodLabels::getLabel(method), false);
        connect(tag, &QPushButton::clicked, this, [this, method] {
            ChartQueryData1::Changes changes;
            changes.filterMethod = method;
            onChange(query().copyWith(changes));
        });
        filters->addWidget(tag);
        _filterTags.append(tag);
    }
    // tagSection adds its box to the column it is given. A column of its own makes that box item
    // 0, which is how _intervalRow gets the widget that _refresh hides; anything added to
    // intervalBox earlier would take that place.
    auto* intervalBox = new QVBoxLayout;
    FlowLayout* intervals = tagSection(t.cqInterval(), intervalBox, this);
    _intervalRow = intervalBox->itemAt(0)->widget();
    column->addLayout(intervalBox);
    for (const IntervalOption& option : getIntervalOptions()) {
        auto* tag = new SelectableTag(option.label, false);
        connect(tag, &QPushButton::clicked, this, [this, v = option.groupTimeMs] {
            ChartQueryData1::Changes changes;
            changes.groupTime = v;
            onChange(query().copyWith(changes));
        });
        intervals->addWidget(tag);
        _intervalTags.append(tag);
        _intervals.append(option.groupTimeMs);
    }
    column->addWidget(heading(t.cqMaxCount(), this));
    _maxCount = new QLineEdit(this);
    _maxCount->setFixedWidth(200);
    _maxCount->setPlaceholderText(t.cqMaxCountHint());
    // textEdited stays silent for setText, so the number written by _refresh is not sent back as a
    // new query.
    connect(_maxCount, &QLineEdit::textEdited, this, &ChartQueryRow::_maxCountEdited);
    column->addWidget(_maxCount);

    connect(&_chartBloc, &MeasurementChartBloc::stateChanged, this, [this] { _refresh(); });
    // The signal reports only later states, so the first one is drawn here, once all the widgets
    // exist.
    _refresh();
}

// Refers into the bloc's state and is no copy, so read it again after a state change instead of
// keeping the reference.
const ChartQueryData1& ChartQueryRow::query() const
{
    return _chartBloc.state().chartQuery;
}

// The single way out for a new query. The widgets do not change here but when the bloc reports its
// new state; once the bloc is closed, the query is dropped.
void ChartQueryRow::onChange(const ChartQueryData1& query)
{
    if (_chartBloc.isClosed())
        return;
    _chartBloc.add(UpdateChartQuery{query, _deviceId});
}

// Sets the mode and the duration, and for a fixed window also the two times: at 14:00 the one-hour
// tag gives 13:00 to 14:00. The custom range has no duration, so the start and end already in the
// query stay.
void ChartQueryRow::chooseWindow(bool realtime, std::optional<ChartQueryData1::Duration> duration)
{
    const ChartQueryData1& q = query();
    // Only a hint: the query goes out without a target all the same.
    if (!realtime && q.chartType() == MeasurementType::displacement && !q.targetId())
        showToast(this, l10n::AppL10n::of().cqNoTarget(), _clock);
    ChartQueryData1::Changes live;
    live.isRealtime = realtime;
    ChartQueryData1 next = q.copyWith(live).withDuration(duration);
    if (duration) {
        const QDateTime now = _clock.now();
        ChartQueryData1::Changes window;
        window.startTime = now.addMSecs(-duration->count());
        window.endTime = now;
        next = next.copyWith(window);
    }
    onChange(next);
}

// A start later than the end is moved to one hour before the end: with the end at 10:00, a pick of
// 11:30 becomes 09:00. Equal times pass. Dropping the duration turns the query into a custom
// range, since its times no longer come from a fixed window.
void ChartQueryRow::applyStartTime(const QDateTime& start)
{
    ChartQueryData1::Changes changes;
    changes.startTime = start;
    ChartQueryData1 next = query().copyWith(changes);
    if (next.startTime() > next.endTime()) {
        showToast(this, l10n::AppL10n::of().cqStartAfterEnd(), _clock);
        ChartQueryData1::Changes fix;
        fix.startTime = next.endTime().addSecs(-kOneHourS);
        next = next.copyWith(fix);
    }
    onChange(next.withDuration(std::nullopt));
}

// The mirror of applyStartTime: the picked end gives way and the start stays. With the start at
// 10:00, a pick of 09:30 becomes 11:00.
void ChartQueryRow::applyEndTime(const QDateTime& end)
{
    ChartQueryData1::Changes changes;
    changes.endTime = end;
    ChartQueryData1 next = query().copyWith(changes);
    if (next.startTime() > next.endTime()) {
        showToast(this, l10n::AppL10n::of().cqStartAfterEnd(), _clock);
        ChartQueryData1::Changes fix;
        fix.endTime = next.startTime().addSecs(kOneHourS);
        next = next.copyWith(fix);
    }
    onChange(next.withDuration(std::nullopt));
}

void ChartQueryRow::pickStartTime()
{
    // The row may have been destroyed by the time the user has picked; the guarded pointer is null
    // in that case and the pick is dropped.
    QPointer<ChartQueryRow> self(this);
    pickDateTime(this, l10n::AppL10n::of().cqStartTime(), query().startTime(), _clock.now(),
                 [self](const QDateTime& picked) {
                     if (self)
                         self->applyStartTime(picked);
                 });
}

void ChartQueryRow::pickEndTime()
{
    QPointer<ChartQueryRow> self(this);
    pickDateTime(this, l10n::AppL10n::of().cqEndTime(), query().endTime(), _clock.now(),
                 [self](const QDateTime& picked) {
                     if (self)
                         self->applyEndTime(picked);
                 });
}

void ChartQueryRow::pickTarget()
{
    QList<Target> targets;
    for (const auto& target : _targetBloc.state().targets)
        targets.append(target.get());
    QPointer<ChartQueryRow> self(this);
    // The callback has to close the picker but is built before the picker exists. The shared slot
    // solves this: it is filled right after construction, and it turns null by itself if the
    // picker is destroyed first.
    auto opened = std::make_shared<QPointer<TargetPicker>>();
    auto* picker = new TargetPicker(
        targets,
        [self, opened](const QString& id) {
            // The empty id: nothing was chosen, the query keeps its target.
            if (self && !id.isEmpty()) {
                ChartQueryData1::Changes changes;
                changes.targetId = id;
                self->onChange(self->query().copyWith(changes));
            }
            // Outside the check above: the popup closes also when nothing was chosen or the row is
            // gone.
            if (*opened)
                closePopup(*opened);
        },
        query().targetId());
    *opened = picker;
    showTargetPicker(this, picker);
}

bool ChartQueryRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _target && event->type() == QEvent::Resize)
        _elideTarget();
    return QWidget::eventFilter(watched, event);
}

// Cut to the field's width once it has one; the chevron takes the rest.
void ChartQueryRow::_elideTarget()
{
    // A button 300 wide with a 16 wide icon leaves 300 - 16 - 32 = 252 for the text. With no room
    // left, or while hidden, it gets the text uncut.
    const int room = _target->width() - _target->iconSize().width() - 32;
    _target->setText(_target->isVisible() && room > 0
                         ? _target->fontMetrics().elidedText(_targetText, Qt::ElideRight, room)
                         : _targetText);
}

// Runs on each edit, so typing 500 sends 5, 50 and 500. Empty text, letters, zero, negative and
// overflowing numbers send nothing, and the query keeps its last valid count.
void ChartQueryRow::_maxCountEdited(const QString& text)
{
    bool ok = false;
    const qlonglong count = text.toLongLong(&ok, 10);
    if (!ok || count <= 0)
        return;
    ChartQueryData1::Changes changes;
    changes.maxDataCount = count;
    onChange(query().copyWith(changes));
}

// Writes the query into the controls. It must not reach onChange, directly or through a signal:
// the resulting state would call it again.
void ChartQueryRow::_refresh()
{
    const ChartQueryData1& q = query();
    const bool displacement = q.chartType() == MeasurementType::displacement;

    const int type = _type->findData(static_cast<int>(q.chartType()));
    if (_type->currentIndex() != type)
        _type->setCurrentIndex(type);

    _categoryRow->setVisible(!displacement);
    // Refilled only for a new type, so a live reading does not close an open list.
    if (_categoryType != q.chartType()) {
        _categoryType = q.chartType();
        _category->clear();
        for (const MetricGroupItem& item : getMetricGroupList(q.chartType()))
            _category->addItem(item.label, static_cast<int>(item.group));
    }
    // Three outcomes: a listed group selects its entry; a missing or unlisted group gives -1,
    // which max raises to 0, the first entry; an empty list, as for displacement, stays at -1.
    // This sets only what the box shows, the query is not touched.
    const int group = q.chartMetricGroup() ? _category->findData(static_cast<int>(*q.chartMetricGroup())) : -1;
    const int shown = _category->count() == 0 ? -1 : std::max(group, 0);
    if (_category->currentIndex() != shown)
        _category->setCurrentIndex(shown);

    _targetRow->setVisible(displacement);
    const QString id = q.targetId().value_or(QString());
    const QString text = q.targetId() ? id : l10n::AppL10n::of().cqTargetHint();
    _targetText = text;
    _elideTarget();
    _target->setToolTip(id);
    _target->setStyleSheet(q.targetId() ? QStringLiteral("QPushButton { text-align: left; }")
                                        : QStringLiteral("QPushButton { text-align: left; color: palette(dark); }"));

    // One hour is offered in both sections with the same duration, so the mode has to match too;
    // otherwise both tags would light up.
    for (qsizetype i = 0; i < _realtimeTags.size(); ++i)
        markSelected(_realtimeTags[i], q.isRealtime() && q.duration() == _realtimeDurations[i]);
    for (qsizetype i = 0; i < _historyTags.size(); ++i)
        markSelected(_historyTags[i], !q.isRealtime() && q.duration() == _historyDurations[i]);

    // Shown for each history query, so a fixed window also displays its times, and editing one of
    // them makes it a custom range.
    _rangeRow->setVisible(!q.isRealtime());
    _start->setText(q.startTime().toString(kDateTimeForm));
    _end->setText(q.endTime().toString(kDateTimeForm));

    const QList<FilterMethod> methods = filterMethodOrder();
    for (qsizetype i = 0; i < _filterTags.size(); ++i)
        markSelected(_filterTags[i], methods[i] == q.filterMethod());
    // With no filter method chosen the interval section is hidden as a whole, heading included;
    // groupTime stays in the query.
    _intervalRow->setVisible(q.filterMethod() != FilterMethod::none);
    for (qsizetype i = 0; i < _intervalTags.size(); ++i)
        markSelected(_intervalTags[i], _intervals[i] == q.groupTime());
    // The text being typed stays until the field is left.
    if (!_maxCount->hasFocus())
        _maxCount->setText(QString::number(q.maxDataCount()));
}

}  // namespace client
