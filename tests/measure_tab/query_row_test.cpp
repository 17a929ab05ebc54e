/*
 * Exercises ChartQueryRow without the tab around it, in both directions: a click or signal on a
 * control must put a changed ChartQueryData1 into the chart bloc, and a query sent to the bloc
 * must show in the controls. Time bounds are compared exactly, because the row takes its time from
 * services.clock, which the tests move by hand. Pickers opened from the fields are reached through
 * the window's overlay and confirmed or cancelled there.
 */
#include "measure_fixture.h"
#include "ui/components/target_picker.h"
#include "ui/device_home/measurement_tab/chart_query_row.h"
#include "ui/device_home/transfer/transfer_widgets.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using client::ChartQueryData1;
using client::FilterMethod;
using client::MeasurementMetricGroup;
using client::MeasurementType;
using client::SelectableTag;

class QueryRow : public measuretest::MeasureFixture {
protected:
    QueryRow()
    {
        // The member `row` is already built with the window as its parent when this body runs, so
        // it comes up together with the window.
        window.resize(900, 900);
        window.show();
    }
    // Gives the labels of all checked tags, so a comparison with a one-element list also proves
    // that the other tags are off.
    static QStringList selected(const QList<SelectableTag*>& tags)
    {
        QStringList out;
        for (const auto* tag : tags)
            if (tag->isChecked())
                out << tag->label();
        return out;
    }
    // An unknown label is recorded as a failure and gives null. Callers click the result at once,
    // so the label must match the tag's text exactly.
    static SelectableTag* tag(const QList<SelectableTag*>& tags, const QString& label)
    {
        for (auto* t : tags)
            if (t->label() == label)
                return t;
        ADD_FAILURE() << "no tag " << label.toStdString();
        return nullptr;
    }
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the signal is
    // sent by hand to act as the user.
    void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    void send(const ChartQueryData1& q) { chart.add(client::UpdateChartQuery{q, QStringLiteral("WY0001")}); }
    // A history query with both bounds given and the duration taken out, which the row shows as
    // "Customize".
    ChartQueryData1 historyWith(const QDateTime& start, const QDateTime& end)
    {
        ChartQueryData1::Changes c;
        c.isRealtime = false;
        c.startTime = start;
        c.endTime = end;
        return query().copyWith(c).withDuration(std::nullopt);
    }

    // Held by value although it is given the window as parent. As a member of the derived class it
    // is destroyed before the fixture's window, and so leaves the parent's children before the
    // window would delete them.
    client::ChartQueryRow row{QStringLiteral("WY0001"), targets, chart, services.clock, &window};
};

TEST_F(QueryRow, FreshStateSelectsTenMinutesLive)
{
    EXPECT_EQ(selected(row.realtimeTags()), QStringList{"10 minutes"});
    EXPECT_TRUE(selected(row.historyTags()).isEmpty());
    EXPECT_EQ(selected(row.filterTags()), QStringList{"None"});
    // isVisibleTo asks about the row's own state below the window. The interval row waits for a
    // filter, the range row for "Customize" and the category row for a type that has metric
    // groups.
    EXPECT_FALSE(row.intervalRow()->isVisibleTo(&window));
    EXPECT_FALSE(row.rangeRow()->isVisibleTo(&window));
    EXPECT_EQ(row.typeBox()->currentText(), QStringLiteral("Displacement Data"));
    EXPECT_FALSE(row.categoryRow()->isVisibleTo(&window));
    EXPECT_TRUE(row.targetRow()->isVisibleTo(&window));
    EXPECT_EQ(row.targetField()->text(), QStringLiteral("Please select target"));
    EXPECT_EQ(row.maxCountField()->text(), QStringLiteral("3000"));
}

TEST_F(QueryRow, ChartTypeAndCategoryKeepTheGroupOnlyWhereItFits)
{
    choose(row.typeBox(), 1);  // Environment Data
    EXPECT_EQ(query().chartType(), MeasurementType::environment);
    EXPECT_TRUE(row.categoryRow()->isVisibleTo(&window));
    EXPECT_FALSE(row.targetRow()->isVisibleTo(&window));
    choose(row.categoryBox(), 1);  // Humidity
    EXPECT_EQ(query().chartMetricGroup(), MeasurementMetricGroup::environmentHumidity);
    EXPECT_EQ(row.categoryBox()->currentText(), QStringLiteral("Humidity"));

    // Humidity has no place under Device Status, so the group falls back to that type's
    // temperature.
    choose(row.typeBox(), 2);  // Device Status
    EXPECT_EQ(query().chartMetricGroup(), MeasurementMetricGroup::deviceTemperature);
    EXPECT_EQ(row.categoryBox()->currentText(), QStringLiteral("Temperature"));
    EXPECT_EQ(row.categoryBox()->count(), 2);
    // The earlier humidity choice is not remembered: coming back to Environment Data starts at
    // temperature again.
    choose(row.typeBox(), 1);
    EXPECT_EQ(query().chartMetricGroup(), MeasurementMetricGroup::environmentTemperature);

    // Displacement has no metric group at all, so the group is cleared and the target row takes
    // the place of the category row.
    choose(row.typeBox(), 0);
    EXPECT_EQ(query().chartMetricGroup(), std::nullopt);
    EXPECT_FALSE(row.categoryRow()->isVisibleTo(&window));
    EXPECT_TRUE(row.targetRow()->isVisibleTo(&window));

    // A drop-down that reports no value changes nothing.
    const ChartQueryData1 before = query();
    Q_EMIT row.typeBox()->activated(-1);
    EXPECT_EQ(query(), before);
}

TEST_F(QueryRow, WindowTags)
{
    tag(row.realtimeTags(), "1 hour")->click();
    // Read after the click, yet equal to the query's end, because the clock stands still until a
    // test advances it.
    const QDateTime liveAt = services.clock.now();
    EXPECT_TRUE(query().isRealtime());
    EXPECT_EQ(query().duration(), ChartQueryData1::Duration(3'600'000));
    EXPECT_EQ(query().endTime(), liveAt);
    EXPECT_EQ(query().startTime(), liveAt.addSecs(-3600));
    EXPECT_EQ(selected(row.realtimeTags()), QStringList{"1 hour"});
    EXPECT_EQ(toast(), QString());

    // Customize: history without duration, keeping the live window's bounds.
    services.clock.advance(5'000);
    // The clock is now 5 s further on. Bounds taken afresh would end at liveAt + 5 s instead of
    // liveAt.
    tag(row.historyTags(), "Customize")->click();
    EXPECT_EQ(toast(), QStringLiteral("No target selected"));  // and the query is sent anyway
    EXPECT_FALSE(query().isRealtime());
    EXPECT_EQ(query().duration(), std::nullopt);
    EXPECT_EQ(query().startTime(), liveAt.addSecs(-3600));
    EXPECT_EQ(query().endTime(), liveAt);
    EXPECT_EQ(selected(row.historyTags()), QStringList{"Customize"});
    EXPECT_TRUE(selected(row.realtimeTags()).isEmpty());
    ASSERT_TRUE(row.rangeRow()->isVisibleTo(&window));
    EXPECT_EQ(row.startField()->text(), liveAt.addSecs(-3600).toString(QStringLiteral("yyyy-MM-dd HH:mm")));

    // History "7 days": end at the tap, start exactly 604800 s before.
    ChartQueryData1::Changes withTarget;
    withTarget.targetId = QStringLiteral("A");
    send(query().copyWith(withTarget));
    services.clock.advance(3'000);
    tag(row.historyTags(), "7 days")->click();
    // By now the clock stands 8 s after liveAt, so this tells a newly taken end from the one kept
    // before. 7 * 86'400 s is 604'800 s.
    EXPECT_EQ(query().endTime(), services.clock.now());
    EXPECT_EQ(query().startTime().secsTo(query().endTime()), 604'800);
    EXPECT_EQ(selected(row.historyTags()), QStringList{"7 days"});
}

TEST_F(QueryRow, CustomBoundsAreCorrected)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(10, 0));
    const QDateTime end(QDate(2026, 3, 2), QTime(10, 0));
    // `pickStart` tells which bound `picked` is applied to, and `toast` whether the correction
    // must be announced.
    struct Case {
        const char* name;
        bool pickStart;
        QDateTime picked;
        QDateTime wantStart, wantEnd;
        bool toast;
    };
    // Bounds in order are kept, and equal bounds count as in order. A start past the end becomes
    // the end less one hour: 2 March 10:01 turns into 09:00. An end before the start becomes the
    // start plus one hour: 1 March 09:30 turns into 11:00. The bound that was not picked never
    // moves.
    const Case cases[] = {
        {"start inside", true, start.addSecs(3600), start.addSecs(3600), end, false},
        {"start equal to the end", true, end, end, end, false},
        {"start after the end", true, end.addSecs(60), end.addSecs(-3600), end, true},
        {"end inside", false, end.addSecs(-60), start, end.addSecs(-60), false},
        {"end 30 minutes before the start", false, start.addSecs(-1800), start, start.addSecs(3600), true},
    };
    for (const Case& c : cases) {
        // Each case begins from the same two bounds, so a correction made in one does not carry
        // over into the next.
        send(historyWith(start, end));
        // A toast left by the case before would be read as this one's, and the cases without a
        // message expect an empty text.
        if (auto* t = client::shownToast(&window))
            delete t;
        if (c.pickStart)
            row.applyStartTime(c.picked);
        else
            row.applyEndTime(c.picked);
        EXPECT_EQ(query().startTime(), c.wantStart) << c.name;
        EXPECT_EQ(query().endTime(), c.wantEnd) << c.name;
        EXPECT_EQ(query().duration(), std::nullopt) << c.name;
        EXPECT_EQ(selected(row.historyTags()), QStringList{"Customize"}) << c.name;
        EXPECT_EQ(toast(), c.toast ? QStringLiteral("Start time cannot be later than end time") : QString()) << c.name;
    }
}

TEST_F(QueryRow, TheDateTimePickerReturnsTheDayAndMinute)
{
    send(historyWith(QDateTime(QDate(2023, 11, 1), QTime(8, 30)), QDateTime(QDate(2023, 11, 2), QTime(9, 0))));
    row.startField()->click();
    auto* popup = qobject_cast<client::PopupWrap*>(overlayContent());
    ASSERT_NE(popup, nullptr);
    auto* calendar = popup->findChild<QCalendarWidget*>();
    auto* time = popup->findChild<QTimeEdit*>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    // The last day offered is today by the service clock, not by the machine's.
    EXPECT_EQ(calendar->maximumDate(), services.clock.now().date());
    EXPECT_EQ(calendar->selectedDate(), QDate(2023, 11, 1));
    // Day and time come from two widgets and are joined when the popup is confirmed. 30 October
    // 07:15 lies before the end on 2 November, so no correction steps in.
    calendar->setSelectedDate(QDate(2023, 10, 30));
    time->setTime(QTime(7, 15));
    popup->confirmButton()->click();
    EXPECT_EQ(query().startTime(), QDateTime(QDate(2023, 10, 30), QTime(7, 15)));

    // Dismissed: nothing changes.
    row.endField()->click();
    popup = qobject_cast<client::PopupWrap*>(overlayContent());
    ASSERT_NE(popup, nullptr);
    // Taken while the popup is open, so the comparison covers the cancel click alone.
    const ChartQueryData1 before = query();
    popup->cancelButton()->click();
    EXPECT_EQ(query(), before);
}

TEST_F(QueryRow, FilterIntervalAndMaximumCount)
{
    tag(row.filterTags(), "Average")->click();
    EXPECT_EQ(query().filterMethod(), FilterMethod::average);
    ASSERT_TRUE(row.intervalRow()->isVisibleTo(&window));
    EXPECT_EQ(selected(row.intervalTags()), QStringList{"1 minute"});
    tag(row.intervalTags(), "2 hours")->click();
    EXPECT_EQ(query().groupTime(), 7'200'000);
    tag(row.filterTags(), "None")->click();
    EXPECT_FALSE(row.intervalRow()->isVisibleTo(&window));
    // Turning the filter off only hides the interval; the chosen 2 hours, 7'200'000 ms, stay in
    // the query.
    EXPECT_EQ(query().groupTime(), 7'200'000);

    struct Case {
        QString text;
        qint64 count;
    };
    // Zero, a negative number, text with a letter and an empty field must all leave 3000 in the
    // query. Only 500 is taken over.
    const Case cases[] = {{"0", 3000}, {"-5", 3000}, {"12a", 3000}, {"", 3000}, {"500", 500}};
    for (const Case& c : cases) {
        send(query().copyWith({.maxDataCount = 3000}));
        row.maxCountField()->setText(c.text);
        // setText does not emit textEdited, which Qt keeps for typing, so it is sent by hand.
        Q_EMIT row.maxCountField()->textEdited(c.text);
        EXPECT_EQ(query().maxDataCount(), c.count) << c.text.toStdString();
    }
}

TEST_F(QueryRow, TargetPickerSetsTheTarget)
{
    loadTargets({"1", "2"});
    row.targetField()->click();
    auto* picker = qobject_cast<client::TargetPicker*>(overlayContent());
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->radios().size(), 2);
    // The second radio is taken so that a default to the first could not pass for the user's
    // choice.
    picker->radios()[1]->click();
    picker->confirmButton()->click();
    EXPECT_EQ(query().targetId(), QStringLiteral("2"));
    EXPECT_EQ(row.targetField()->text(), QStringLiteral("2"));
    // The overlay is looked for only after the event loop has run, which gives a deferred removal
    // time to finish.
    support::processEvents();
    EXPECT_EQ(overlayContent(), nullptr);
}

}  // namespace
