// The one toast: shown over the anchor's window as plain text, replaced by a newer
// one, gone after its time on the clock.

#include "support/fake_clock.h"
#include "ui/components/toast.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The anchor is a label inside a shown 600 by 400 window, so a test can tell the widget it passes
// from the window the toast ends up on.
class ToastTest : public testing::Test {
protected:
    ToastTest()
    {
        window.resize(600, 400);
        anchor = new QLabel(&window);
        window.show();
    }

    // Declared before the window and so destroyed after it: a toast is a child of the window and
    // goes with it while the clock it was given still exists.
    support::FakeClock clock;
    QWidget window;
    QLabel* anchor;
};

TEST_F(ToastTest, ShowsTheTextAsItIsOverTheWindowUntilItsTimeIsUp)
{
    const QString text = QStringLiteral("<b>server said</b> & more");
    client::Toast* toast = client::showToast(anchor, text, clock, client::ToastKind::failure);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->parentWidget(), &window);
    EXPECT_EQ(client::shownToast(anchor), toast);
    EXPECT_EQ(toast->text(), text);
    EXPECT_EQ(toast->kind(), client::ToastKind::failure);
    EXPECT_EQ(toast->findChild<QLabel*>(QStringLiteral("toastText"))->textFormat(), Qt::PlainText);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_TRUE(window.rect().contains(toast->geometry()));

    // One millisecond short of the limit the toast must still be there; the single step after it
    // ends its time.
    clock.advance(client::kToastMs - 1);
    EXPECT_EQ(client::shownToast(anchor), toast);
    clock.advance(1);
    EXPECT_EQ(client::shownToast(anchor), nullptr);
    // The toast stops being the shown one at once, but the widget itself waits for a deferred
    // delete. No event loop runs here, so those events are sent by hand before the children are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<client::Toast*>().isEmpty());
}

TEST_F(ToastTest, ANewerToastTakesThePlaceOfTheOneShown)
{
    client::showToast(anchor, QStringLiteral("first"), clock);
    // The window itself is the anchor this time and the label was the first time; both lead to the
    // same window, so one toast replaces the other.
    client::Toast* second = client::showToast(&window, QStringLiteral("second"), clock, client::ToastKind::success);
    EXPECT_EQ(client::shownToast(anchor), second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChildren<client::Toast*>().size(), 1);
    // The first one's time running out leaves the second alone.
    clock.advance(client::kToastMs - 1);
    EXPECT_EQ(client::shownToast(anchor), second);
}

TEST_F(ToastTest, WithoutAnAnchorNothingIsShown)
{
    EXPECT_EQ(client::showToast(nullptr, QStringLiteral("lost"), clock), nullptr);
    EXPECT_EQ(client::shownToast(nullptr), nullptr);
}

}  // namespace
