/*
 * Drives the time range calendar of the export dialog the way a user does: the dialog opens, a
 * click on its range field puts the calendar above it, days are picked and the confirm button
 * hands them to the targets block. The clock is fixed before a dialog opens, because the expected
 * dates are counted back from today. After a successful confirm the dialog is the shown pop-up
 * again, and the block keeps the range for the next opening.
 */
#include "transfer_fixture.h"
#include "ui/device_home/transfer/measurement_export.h"
#include "ui/device_home/transfer/range_calendar.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

class RangeCalendarPopup : public transfertest::TransferFixture {
protected:
    RangeCalendarPopup()
    {
        // 2026-03-20 12:00 CET.
        services.clock.setNow(1774004400000);
    }
    client::RangeCalendar* openCalendar(client::TransferTargetsBlock* block)
    {
        // The pop-up is read straight after the click, so the calendar has to open within it. If
        // something else is shown, such as the dialog itself, the cast gives null and the caller's
        // assertion stops the test.
        block->rangeField()->click();
        client::PopupWrap* shown = popup();
        return shown ? qobject_cast<client::RangeCalendar*>(shown->child()) : nullptr;
    }
};

TEST_F(RangeCalendarPopup, PreselectsTheLastSevenDaysWithinAYearBack)
{
    auto* dialog = client::showMeasurementExport(&window, *services, device, bloc);
    auto* calendar = openCalendar(dialog->targetsBlock());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(popup()->titleLabel()->text(), QStringLiteral("Please select a time range"));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(calendar->maximumDate(), QDate(2026, 3, 20));
    EXPECT_EQ(calendar->minimumDate(), QDate(2025, 3, 20));
    // Both ends count: 14 to 20 March is seven days, today included.
    EXPECT_EQ(calendar->first(), QDate(2026, 3, 14));
    EXPECT_EQ(calendar->last(), QDate(2026, 3, 20));
    EXPECT_LE(popup()->requestedWidth(), 450);
}

// Every week of the month in sight, in a window of a laptop's height, with no
// scrolling inside the pop-up.
TEST_F(RangeCalendarPopup, ShowsTheWholeMonthWithoutScrolling)
{
    window.resize(900, 680);
    auto* dialog = client::showMeasurementExport(&window, *services, device, bloc);
    auto* calendar = openCalendar(dialog->targetsBlock());
    ASSERT_NE(calendar, nullptr);
    // Sizes and scroll ranges are settled by layout events, so these run before the geometry is
    // read.
    support::processEvents();
    EXPECT_GE(calendar->height(), calendar->minimumHeight());
    EXPECT_EQ(popup()->body()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(popup()->rect().contains(QRect(popup()->confirmButton()->mapTo(popup(), QPoint()),
                                               popup()->confirmButton()->size())));
}

TEST_F(RangeCalendarPopup, OneDayIsRefusedAndTwoMakeTheRange)
{
    auto* dialog = client::showMeasurementExport(&window, *services, device, bloc);
    auto* block = dialog->targetsBlock();
    auto* calendar = openCalendar(block);
    ASSERT_NE(calendar, nullptr);
    // The first pick drops the preselected 14 to 20 March and leaves a range with a start but no
    // end, which confirm refuses while the calendar stays open.
    calendar->pick({2026, 3, 3});
    EXPECT_FALSE(calendar->last().isValid());
    click(popup()->confirmButton());
    EXPECT_EQ(toast(), QStringLiteral("Please select the correct time range"));
    EXPECT_FALSE(block->range().has_value());
    ASSERT_EQ(popup()->child(), calendar);

    // Days outside the year back or after today are not taken; an earlier second
    // click becomes the start.
    calendar->pick({2026, 3, 25});
    calendar->pick({2024, 1, 1});
    EXPECT_FALSE(calendar->last().isValid());
    calendar->pick({2026, 3, 1});
    click(popup()->confirmButton());
    ASSERT_TRUE(block->range().has_value());
    EXPECT_EQ(*block->range(), client::DayRange::ofDays({2026, 3, 1}, {2026, 3, 3}));
    EXPECT_EQ(block->rangeField()->shownText(), QStringLiteral("2026-03-01 to 2026-03-03"));
    // The calendar closed; the dialog stays.
    EXPECT_TRUE(support::waitUntil([&] { return popup() && popup()->child() == dialog; }));

    // Reopened, it shows the range chosen.
    calendar = openCalendar(block);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->first(), QDate(2026, 3, 1));
    EXPECT_EQ(calendar->last(), QDate(2026, 3, 3));
}

}  // namespace
