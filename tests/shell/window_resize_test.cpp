/*
 * Drags the edges and corners of a frameless window with synthetic mouse events and checks the
 * frame that results. The fixture sets up one window at a known place, and drag() finds the grip
 * under a point and plays press, move and release on it. The parameterised test runs one row for
 * each side and corner; the plain tests cover the minimum size and how the grips follow the
 * window's state. Expected frames are worked out from the fixture's 700 by 500 window at (40, 30),
 * so changing that start means changing them too.
 */
#include "support/await.h"
#include "ui/shell/window_resize_frame.h"
#include "ui/starter/window_setup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using shell::WindowResizeFrame;

// A frameless window as the start-up leaves it, placed inside the offscreen screen.
class WindowResize : public testing::Test {
protected:
    WindowResize()
    {
        shell::applyDesktopWindowOptions(&window);
        window.setGeometry(40, 30, 700, 500);
        support::processEvents();
    }

    // Presses at `at` (window coordinates) on whatever lies there, moves by `by`, releases.
    void drag(QPoint at, QPoint by)
    {
        // A failed ASSERT in this helper leaves drag() but not the test that called it, so the
        // caller's checks still run.
        QWidget* target = window.childAt(at);
        ASSERT_NE(target, nullptr);
        const QPoint local = target->mapFrom(&window, at);
        QTest::mousePress(target, Qt::LeftButton, {}, local);
        // Positions are local to the target. A grip on the left or top moves with the window, so
        // at the release the same local point lies elsewhere on the screen; the expected frames
        // count the move once.
        QTest::mouseMove(target, local + by);
        QTest::mouseRelease(target, Qt::LeftButton, {}, local + by);
    }

    QWidget window;
};

struct EdgeRow {
    const char* name;
    QPoint at;  // relative to the window's bottom right when negative
    Qt::CursorShape cursor;
    QPoint by;
    QRect expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const EdgeRow& row, std::ostream* os) { *os << row.name; }

class Edges : public WindowResize, public testing::WithParamInterface<EdgeRow> {};

TEST_P(Edges, ADragOnAnEdgeResizesWithTheMatchingCursor)
{
    const EdgeRow& row = GetParam();
    // A negative coordinate counts back from the far side: {-2, 250} in a 700 by 500 window
    // becomes (698, 250).
    const QPoint at((row.at.x() < 0 ? window.width() : 0) + row.at.x(), (row.at.y() < 0 ? window.height() : 0) + row.at.y());
    QWidget* grip = window.childAt(at);
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->objectName(), QStringLiteral("resizeGrip"));
    EXPECT_EQ(grip->cursor().shape(), row.cursor);
    drag(at, row.by);
    EXPECT_EQ(window.geometry(), row.expected);
}

// Dragging a left or top edge changes position and size together so the opposite side stays:
// "left" by -30 takes x from 40 to 10 and the width from 700 to 730, with the right side still at
// 740.
INSTANTIATE_TEST_SUITE_P(
    EverySide, Edges,
    testing::Values(EdgeRow{"right", {-2, 250}, Qt::SizeHorCursor, {60, 0}, {40, 30, 760, 500}},
                    EdgeRow{"left", {2, 250}, Qt::SizeHorCursor, {-30, 0}, {10, 30, 730, 500}},
                    EdgeRow{"bottom", {350, -2}, Qt::SizeVerCursor, {0, 40}, {40, 30, 700, 540}},
                    EdgeRow{"top", {350, 2}, Qt::SizeVerCursor, {0, 20}, {40, 50, 700, 480}},
                    EdgeRow{"top_left", {2, 2}, Qt::SizeFDiagCursor, {10, 10}, {50, 40, 690, 490}},
                    EdgeRow{"top_right", {-2, 2}, Qt::SizeBDiagCursor, {10, -10}, {40, 20, 710, 510}},
                    EdgeRow{"bottom_left", {2, -2}, Qt::SizeBDiagCursor, {-10, 10}, {30, 30, 710, 510}},
                    EdgeRow{"bottom_right", {-2, -2}, Qt::SizeFDiagCursor, {-20, -30}, {40, 30, 680, 470}}));

TEST_F(WindowResize, ADragStopsAtTheMinimumSizeAndTheFarSidesStay)
{
    drag({2, 2}, {500, 500});  // the top-left corner, far past the minimum
    EXPECT_EQ(window.size(), QSize(640, 320));
    // QRect's bottomRight() is one pixel inside position plus size, hence the -1: (739, 529)
    // before and after the drag.
    EXPECT_EQ(window.geometry().bottomRight(), QPoint(40 + 700 - 1, 30 + 500 - 1));
    drag({window.width() - 2, window.height() - 2}, {-500, -500});
    EXPECT_EQ(window.size(), QSize(640, 320));
}

TEST_F(WindowResize, TheGripsFollowTheWindowAndHideWhileItIsMaximised)
{
    window.resize(800, 600);
    support::processEvents();
    EXPECT_EQ(window.childAt(QPoint(798, 300))->objectName(), QStringLiteral("resizeGrip"));
    window.showMaximized();
    support::processEvents();
    for (auto* grip : window.findChildren<shell::WindowResizeGrip*>())
        EXPECT_FALSE(grip->isVisible());
    window.showNormal();
    support::processEvents();
    // Checking the count first keeps the loop below from passing on an empty list.
    EXPECT_EQ(window.findChildren<shell::WindowResizeGrip*>().size(), 8);
    for (auto* grip : window.findChildren<shell::WindowResizeGrip*>())
        EXPECT_TRUE(grip->isVisible());
}

}  // namespace
