// The schedule editor form driven as a user drives it, offscreen: its edits make the
// plan, messages appear when they should, and the window and time limits hold.

#include "base/l10n/gen/app_l10n.h"
#include "support/await.h"
#include "ui/components/column_picker.h"
#include "ui/device_home/schedule/custom_windows_editor.h"
#include "ui/device_home/schedule/fixed_times_editor.h"
#include "ui/device_home/schedule/measurement_schedule_form.h"
#include "ui/device_home/schedule/schedule_time_input.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using client::ChoiceRow;
using client::ColumnPicker;
using client::Json;
using client::MeasurementScheduleForm;
using client::ScheduleNumberInput;

// Holds one form inside a shown top-level window. A test calls open() first, since window and form
// are null before it, then acts through choose(), addFixedTime() and retype(), and reads the
// result with built() or from the form's own widgets.
class ScheduleFormTest : public testing::Test {
protected:
    void open(const char* model = "P4", int width = 460)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        form = new MeasurementScheduleForm(QString::fromLatin1(model), window.get());
        layout->addWidget(form);
        layout->addStretch(1);
        window->resize(width, 1400);
        window->show();
        settle();
    }

    static void settle()
    {
        support::processEvents();
        // Plain event processing does not carry out deleteLater() requests made outside a running
        // event loop, so they are sent here by hand. Without this, removed widgets could stay
        // children of the window and findChildren() would still return them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    [[nodiscard]] ColumnPicker* picker() const
    {
        // A closed picker can remain a child until it is deleted, so only a visible one counts as
        // open. Null means that none is open.
        for (ColumnPicker* p : window->findChildren<ColumnPicker*>()) {
            if (p->isVisible())
                return p;
        }
        return nullptr;
    }

    // Opens the row's picker, checks where it opened and confirms `index`.
    void choose(ChoiceRow* row, int index, int expectOpenedAt = -1)
    {
        QTest::mouseClick(row, Qt::LeftButton);
        ColumnPicker* p = picker();
        ASSERT_NE(p, nullptr);
        // The default -1 skips this check. With choose(form->windowRow(), 3, 0) the picker must
        // open at row 0, the current choice, and row 3 is then confirmed.
        if (expectOpenedAt >= 0) {
            EXPECT_EQ(p->selectedRows(), QList<int>{expectOpenedAt});
        }
        p->selectRow(0, index);
        p->confirm();
        settle();
        EXPECT_EQ(picker(), nullptr);
    }

    void addFixedTime(int hour, int minute)
    {
        client::FixedTimesEditor* times = form->fixedTimes();
        // The empty box is the way in while the list has no times; the add button takes over
        // afterwards. Both open the same picker of hours and minutes, set to 00:00.
        if (times->emptyBox()->isVisible())
            QTest::mouseClick(times->emptyBox(), Qt::LeftButton);
        else
            QTest::mouseClick(times->addButton(), Qt::LeftButton);
        ColumnPicker* p = picker();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->selectedRows(), (QList<int>{0, 0}));
        p->selectRow(0, hour);
        p->selectRow(1, minute);
        p->confirm();
        settle();
    }

    static void retype(ScheduleNumberInput* input, const QString& text)
    {
        input->edit()->setFocus();
        input->edit()->selectAll();
        // Backspace empties the field before the typing. keyClicks() with an empty text sends no
        // key at all, so retype(input, QString()) depends on this step to leave the field blank.
        QTest::keyClick(input->edit(), Qt::Key_Backspace);
        QTest::keyClicks(input->edit(), text);
    }

    [[nodiscard]] Json built() const
    {
        const std::optional<client::MeasureSchedule> plan = form->buildSchedule();
        // A missing plan is recorded as a failure and a null Json comes back, so the empty
        // optional is not dereferenced.
        EXPECT_TRUE(plan.has_value());
        return plan ? plan->toJson() : Json();
    }

    std::unique_ptr<QWidget> window;
    // Owned by window through Qt's parent link, so it is valid only while that window lives.
    MeasurementScheduleForm* form = nullptr;
};

TEST_F(ScheduleFormTest, UserEditsMakeThePlan)
{
    open();
    form->enableSwitch()->click();
    choose(form->windowRow(), 1, 0);   // Daytime
    choose(form->triggerRow(), 1, 0);  // interval
    EXPECT_EQ(form->triggerRow()->valueText(), QStringLiteral("Interval short measurement"));
    ASSERT_TRUE(form->intervalInput()->isVisible());
    // 1500 is over the limit and becomes 1440, the minutes of a day. The letter typed after it is
    // ignored.
    retype(form->intervalInput(), QStringLiteral("1500"));
    EXPECT_EQ(form->intervalInput()->text(), QStringLiteral("1440"));
    QTest::keyClicks(form->intervalInput()->edit(), QStringLiteral("a"));
    EXPECT_EQ(form->intervalInput()->text(), QStringLiteral("1440"));
    retype(form->durationInput(), QStringLiteral("45"));
    choose(form->modeRow(), 1, 0);  // Polling
    retype(form->roundRobinInput(), QStringLiteral("30"));
    form->sleepSwitch()->click();
    retype(form->sleepDelayInput(), QStringLiteral("0"));
    EXPECT_TRUE(form->validate());

    // Minutes become seconds here: 1440 x 60 = 86400. catchUp, minRunSeconds, wakeEarlySeconds and
    // minSeconds were not edited and carry the form's starting values. The delay of 0 shows that a
    // typed zero is kept rather than replaced by a default.
    EXPECT_EQ(built().dump(),
              Json::parse(R"({"enabled":true,"windows":[{"start":"08:00","stop":"18:00"}],)"
                          R"("trigger":{"type":"interval","everySeconds":86400,"times":[],"durationSeconds":45,"catchUp":true,"minRunSeconds":60},)"
                          R"("measureMode":"RoundRobin","roundRobinInterval":30,)"
                          R"("sleep":{"enabled":true,"wakeEarlySeconds":180,"minSeconds":300,"delaySeconds":0}})")
                  .dump());
}

TEST_F(ScheduleFormTest, MessagesWaitForTheFirstEditOrForValidate)
{
    open();
    client::MeasureSchedule loaded;
    loaded.trigger.type = client::MeasureScheduleTriggerType::interval;
    // Zero is below the allowed 1 to 86400, so the loaded plan is invalid before the user has
    // touched anything.
    loaded.trigger.minRunSeconds = 0;
    form->applySchedule(loaded);
    settle();
    // Shown as loaded, without a message yet.
    EXPECT_EQ(form->minRunInput()->text(), QStringLiteral("0"));
    EXPECT_TRUE(form->minRunInput()->error().isEmpty());
    // A switch click does not count as the first edit: the bad 0 still gets no message.
    form->sleepSwitch()->click();
    EXPECT_TRUE(form->minRunInput()->error().isEmpty());

    // Save shows it.
    EXPECT_FALSE(form->validate());
    EXPECT_EQ(form->minRunInput()->error(), QStringLiteral("Enter 1~86400"));
    EXPECT_TRUE(form->intervalInput()->error().isEmpty());

    // After an edit every field on screen is checked at each change.
    retype(form->intervalInput(), QString());
    EXPECT_EQ(form->intervalInput()->error(), QStringLiteral("Enter 1~1440"));
    retype(form->minRunInput(), QStringLiteral("5"));
    EXPECT_TRUE(form->minRunInput()->error().isEmpty());
    retype(form->wakeEarlyInput(), QString());
    EXPECT_EQ(form->wakeEarlyInput()->error(), QStringLiteral("Enter 0~65535"));
    EXPECT_FALSE(form->validate());

    // Hidden fields keep their text and are not checked.
    form->sleepSwitch()->click();
    // With low power off and the trigger back at row 0, both emptied fields are hidden, so
    // validate() passes although the interval text is still blank.
    choose(form->triggerRow(), 0, 1);
    EXPECT_FALSE(form->intervalInput()->isVisible());
    EXPECT_TRUE(form->intervalInput()->error().isEmpty());
    EXPECT_EQ(form->intervalInput()->text(), QString());
    EXPECT_TRUE(form->validate());
    const Json plan = built();
    EXPECT_EQ(plan["trigger"]["minRunSeconds"], 5);
    // The plan does not take the blank from the hidden field: it still gives 180.
    EXPECT_EQ(plan["sleep"]["wakeEarlySeconds"], 180);
}

TEST_F(ScheduleFormTest, CustomWindowsUpToSixteenAndKeptAcrossPresets)
{
    open();
    client::CustomWindowsEditor* editor = form->customWindows();
    EXPECT_FALSE(editor->isVisible());
    choose(form->windowRow(), 3, 0);
    ASSERT_TRUE(editor->isVisible());
    ASSERT_EQ(editor->cardCount(), 1);
    EXPECT_FALSE(editor->deleteButton(0)->isEnabled());
    // One card plus twenty clicks would make 21. The button is disabled at the limit of 16, and
    // click() on a disabled button does nothing.
    for (int i = 0; i < 20; ++i)
        editor->addButton()->click();
    settle();
    EXPECT_EQ(editor->cardCount(), client::kMaxCustomWindows);
    EXPECT_FALSE(editor->addButton()->isEnabled());
    EXPECT_TRUE(editor->deleteButton(0)->isEnabled());
    while (editor->cardCount() > 1) {
        editor->deleteButton(0)->click();
        settle();
    }
    EXPECT_FALSE(editor->deleteButton(0)->isEnabled());

    // Typing moves the window and its "Next day" badge along.
    QLineEdit* start = editor->startInput(0)->edit();
    // Typing over a selection replaces it, so the field ends as exactly 22:00. That is no earlier
    // than the card's stop, which makes the window end on the next day.
    start->selectAll();
    QTest::keyClicks(start, QStringLiteral("22:00"));
    EXPECT_TRUE(editor->nextDayBadge(0)->isVisible());
    QLineEdit* stop = editor->stopInput(0)->edit();
    stop->selectAll();
    // 6:0 has a one-digit minute and is no time yet. The badge needs two valid times, so it goes;
    // the next key completes 6:06 and clears the error.
    QTest::keyClicks(stop, QStringLiteral("6:0"));
    EXPECT_FALSE(editor->nextDayBadge(0)->isVisible());
    EXPECT_EQ(editor->stopInput(0)->error(), QStringLiteral("Enter time in HH:mm or HH:mm:ss format"));
    EXPECT_FALSE(form->validate());
    QTest::keyClicks(stop, QStringLiteral("6"));
    EXPECT_TRUE(editor->stopInput(0)->error().isEmpty());

    // The last selected weekday stays.
    for (int day = 0; day < 7; ++day)
        editor->weekdayTag(0, day)->click();
    settle();
    // All seven days start selected. Monday to Saturday switch off in turn; Sunday is then the
    // only one left and its click is refused.
    EXPECT_TRUE(editor->weekdayTag(0, 6)->isChecked());
    EXPECT_EQ(form->values().customWindows.at(0).days, QList<QString>{"sun"});
    editor->weekdayTag(0, 0)->click();
    settle();

    // Night and back: the custom window is still there.
    choose(form->windowRow(), 2, 3);
    EXPECT_FALSE(editor->isVisible());
    // A preset writes its own window with no days key. The custom cards are only hidden, not
    // cleared.
    EXPECT_EQ(built()["windows"].dump(), R"([{"start":"20:00","stop":"06:00"}])");
    choose(form->windowRow(), 3, 2);
    // The stop goes out as typed, 6:06 without a leading zero, and the days key appears because
    // fewer than seven are selected.
    EXPECT_EQ(built()["windows"].dump(), R"([{"start":"22:00","stop":"6:06","days":["mon","sun"]}])");
    EXPECT_EQ(editor->startInput(0)->text(), QStringLiteral("22:00"));
}

TEST_F(ScheduleFormTest, FixedTimesSortedUniqueAndAtMost288)
{
    open();
    choose(form->triggerRow(), 2, 0);
    client::FixedTimesEditor* times = form->fixedTimes();
    ASSERT_TRUE(times->isVisible());
    EXPECT_TRUE(times->emptyBox()->isVisible());
    addFixedTime(13, 0);
    addFixedTime(8, 0);
    addFixedTime(12, 0);
    addFixedTime(8, 0);
    EXPECT_FALSE(times->emptyBox()->isVisible());
    EXPECT_EQ(form->values().fixedTimes, (QList<QString>{"08:00", "12:00", "13:00"}));
    ASSERT_EQ(times->chipDeleteButtons().size(), 3);
    EXPECT_EQ(times->chipDeleteButtons().at(0)->toolTip(), QStringLiteral("Delete"));
    // Delete buttons follow the sorted order, so position 1 removes 12:00.
    times->chipDeleteButtons().at(1)->click();
    settle();
    EXPECT_EQ(built()["trigger"]["times"].dump(), R"(["08:00","13:00"])");
    EXPECT_TRUE(times->addButton()->isVisible());

    client::MeasureSchedule loaded;
    loaded.trigger.type = client::MeasureScheduleTriggerType::times;
    // One time a minute from 00:00 on, all different so that none is dropped as a repeat: index
    // 287 gives 04:47.
    for (int i = 0; i < client::kMaxFixedTimes; ++i)
        loaded.trigger.times.append(QStringLiteral("%1:%2").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
    form->applySchedule(loaded);
    settle();
    EXPECT_FALSE(times->addButton()->isVisible());
}

TEST_F(ScheduleFormTest, RotatableModelShowsCruiseOnly)
{
    open("M7");
    // The mode is fixed for this model: the row is inactive, a click opens no picker, and the plan
    // gets Cruise without the user choosing it.
    EXPECT_FALSE(form->modeRow()->isActive());
    EXPECT_EQ(form->modeRow()->valueText(), QStringLiteral("Cruise"));
    QTest::mouseClick(form->modeRow(), Qt::LeftButton);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_FALSE(form->roundRobinInput()->isVisible());
    EXPECT_EQ(built()["measureMode"], "Cruise");
}

TEST_F(ScheduleFormTest, LowPowerSwitchesCatchUpOnAndRowsFollowTheWidth)
{
    open("P4", 460);
    form->catchUpSwitch()->click();
    EXPECT_FALSE(form->values().catchUp);
    form->sleepSwitch()->click();
    // Turning low power on forces catch-up on, and turning it off again does not bring back the
    // user's earlier choice.
    EXPECT_TRUE(form->catchUpSwitch()->isChecked());
    form->sleepSwitch()->click();
    EXPECT_TRUE(form->catchUpSwitch()->isChecked());
    EXPECT_TRUE(form->catchUpRow()->sideBySide());

    window->resize(320, 1400);
    settle();
    EXPECT_FALSE(form->catchUpRow()->sideBySide());
}

TEST(ScheduleTexts, RangeAndWindowHeadersInEveryLanguage)
{
    EXPECT_EQ(l10n::AppL10nEn().scheduleEnterRange(1, 1440), QStringLiteral("Enter 1~1440"));
    EXPECT_EQ(l10n::AppL10nRu().scheduleEnterRange(0, 300), QStringLiteral("Введите 0~300"));
    EXPECT_EQ(l10n::AppL10nZh().scheduleEnterRange(1, 86400), QStringLiteral("请输入 1~86400"));
    EXPECT_EQ(l10n::AppL10nZhHk().scheduleEnterRange(0, 65535), QStringLiteral("請輸入 0~65535"));
    EXPECT_EQ(l10n::AppL10nEn().scheduleAllowedTime(3), QStringLiteral("Allowed measurement time 3"));
    EXPECT_EQ(l10n::AppL10nZhHk().scheduleAllowedTime(16), QStringLiteral("允許測量時間 16"));
}

TEST(ScheduleTimeInputTest, TakesANewOutsideValueWithTheCursorAtTheEnd)
{
    client::ScheduleTimeInput input(QStringLiteral("Start time"), QStringLiteral("08:00"));
    input.show();
    input.edit()->setCursorPosition(2);
    QTest::keyClick(input.edit(), Qt::Key_Backspace);
    // Backspace after the second digit removes the 8. The result 0:00 is shown as it is, not
    // padded to 00:00, with the cursor now at 1.
    EXPECT_EQ(input.text(), QStringLiteral("0:00"));
    // The value the typing produced comes back: text and cursor stay.
    input.setValue(QStringLiteral("0:00"));
    EXPECT_EQ(input.edit()->cursorPosition(), 1);
    input.setValue(QStringLiteral("21:30"));
    EXPECT_EQ(input.text(), QStringLiteral("21:30"));
    // Position 5 is the end of 21:30: a value that differs from the shown text moves the cursor
    // there.
    EXPECT_EQ(input.edit()->cursorPosition(), 5);
}

}  // namespace
