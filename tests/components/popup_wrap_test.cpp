// The centre pop-up: its sizing rules, its buttons and how it closes.

#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One call of popupGeometry and its result. The requested width is an upper limit, and expected
// holds x, y, width and height in window coordinates.
struct SizingRow {
    const char* name;
    QSizeF window;
    qreal keyboard;
    qreal requestedWidth;
    qreal contentHeight;
    QRectF expected;
};

class PopupSizing : public testing::TestWithParam<SizingRow> {};

TEST_P(PopupSizing, FollowsTheWindowAndTheKeyboard)
{
    const SizingRow& r = GetParam();
    EXPECT_EQ(client::popupGeometry(r.window, r.keyboard, r.requestedWidth, r.contentHeight), r.expected);
}

// In tallCapped the height is 0.88 * 800 = 704, the top (800 - 704) / 2 = 48 and the left (920 -
// 450) / 2 = 235. In keyboard the height is 800 - 300 - 24 = 476, centred in the 500 pixels above
// the keyboard, so the top is 12. The floor of 120 wins even where it does not fit:
// keyboardLeavesLittle has 16 pixels to give, so the panel starts at (40 - 120) / 2 = -40, above
// the window.
INSTANTIATE_TEST_SUITE_P(
    Rules, PopupSizing,
    testing::Values(
        // Tall content is capped at 0.88 of the window's height.
        SizingRow{"tallCapped", {920, 800}, 0, 450, 2000, {235, 48, 450, 704}},
        // Short content keeps its own height.
        SizingRow{"shortKept", {920, 800}, 0, 450, 200, {235, 300, 450, 200}},
        // A tiny window still allows 120.
        SizingRow{"tinyWindowRaised", {920, 100}, 0, 450, 500, {235, -10, 450, 120}},
        // A narrow window gives 0.9 of its width.
        SizingRow{"narrowWindow", {400, 800}, 0, 450, 200, {20, 300, 360, 200}},
        SizingRow{"wideAsked", {920, 680}, 0, 460, 200, {230, 240, 460, 200}},
        // The keyboard takes its height and 24 more, and lifts the panel above itself.
        SizingRow{"keyboard", {920, 800}, 300, 450, 2000, {235, 12, 450, 476}},
        SizingRow{"keyboardLeavesLittle", {920, 800}, 760, 450, 2000, {235, -40, 450, 120}}),
    [](const testing::TestParamInfo<SizingRow>& info) { return std::string(info.param.name); });

class PopupWrapTest : public testing::Test {
protected:
    PopupWrapTest()
    {
        window.resize(920, 800);
        window.show();
    }

    // Opens a panel on the window and keeps its overlay for isOpen. An empty onConfirm gives a
    // panel without buttons, and without a body a plain label is used. The returned pointer is
    // good only as long as the overlay lives.
    client::PopupWrap* open(std::function<void()> onConfirm, QWidget* body = nullptr)
    {
        auto* popup = new client::PopupWrap(QStringLiteral("<b>Title</b>"), body ? body : new QLabel(QStringLiteral("body")),
                                            450, std::move(onConfirm));
        overlay = client::showPopup(&window, popup);
        return popup;
    }

    // A closed overlay can be hidden but not yet deleted, so a null check alone would still call
    // it open.
    [[nodiscard]] bool isOpen() const { return !overlay.isNull() && overlay->isVisible(); }

    QWidget window;
    QPointer<client::ModalOverlay> overlay;
};

TEST_F(PopupWrapTest, WithoutConfirmActionHasNoButtonsAndClosesByItsIcon)
{
    client::PopupWrap* popup = open({});
    EXPECT_EQ(popup->cancelButton(), nullptr);
    EXPECT_EQ(popup->confirmButton(), nullptr);
    EXPECT_TRUE(popup->findChildren<QPushButton*>().isEmpty());
    // A click beside the panel leaves it open.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(isOpen());
    const QRect icon = popup->closeButton()->geometry();
    // QRect::topRight lies at left + width - 1, so a margin of 8 pixels puts it at width - 1 - 8.
    EXPECT_EQ(icon.topRight(), QPoint(popup->width() - 1 - 8, 8));
    QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(isOpen());
    // Closing hides the overlay at once but leaves its deletion to a posted event; this delivers
    // that event, after which popup must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
}

TEST_F(PopupWrapTest, ConfirmOnlyCallsItsActionCancelCloses)
{
    int confirmed = 0;
    client::PopupWrap* popup = open([&] { ++confirmed; });
    ASSERT_NE(popup->confirmButton(), nullptr);
    EXPECT_EQ(popup->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(popup->confirmButton()->text(), QStringLiteral("Confirm"));
    // Confirming runs the action and nothing more: the panel stays open until the action or
    // another button closes it.
    QTest::mouseClick(popup->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(confirmed, 1);
    EXPECT_TRUE(isOpen());
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(isOpen());
}

TEST_F(PopupWrapTest, ConfirmActionClosesWhenItDecides)
{
    auto* body = new QLabel(QStringLiteral("body"));
    bool saved = false;
    client::PopupWrap* popup = open(
        [&] {
            // The action runs on both clicks but closes the panel only once saved is true.
            // closePopup is given the body, not the panel, and has to find the pop-up around it.
            if (saved)
                client::closePopup(body);
        },
        body);
    QTest::mouseClick(popup->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(isOpen());
    saved = true;
    QTest::mouseClick(popup->confirmButton(), Qt::LeftButton);
    EXPECT_FALSE(isOpen());
}

TEST_F(PopupWrapTest, TallBodyScrollsInsideTheCappedPanelAndTheTitleIsPlainText)
{
    // 200 lines are far taller than the window, so the panel stops at 0.88 of 800 = 704 and the
    // rest has to be reached by scrolling.
    auto* body = new QLabel(QStringLiteral("line\n").repeated(200));
    client::PopupWrap* popup = open({}, body);
    EXPECT_EQ(popup->geometry(), QRect(235, 48, 450, 704));
    EXPECT_GT(popup->body()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(popup->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(popup->titleLabel()->height(), client::PopupWrap::kTitleRowHeight);

    // The panel follows the window.
    window.resize(400, 100);
    // The width is 0.9 * 400 = 360. The height would be 0.88 * 100 = 88 and is raised to 120. No
    // events are processed in between, so the panel must follow the resize directly.
    EXPECT_EQ(popup->size(), QSize(360, 120));
}

// A message shown after opening (a sync that completed) grows the panel, so its
// buttons stay in sight.
TEST_F(PopupWrapTest, APanelGrowsWithItsBodyAndKeepsItsButtonsInSight)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(new QLabel(QStringLiteral("settings")));
    auto* message = new QLabel(QStringLiteral("done\n").repeated(6), body);
    // Hidden before the panel opens, the message takes no room in the layout, so the height
    // measured below is the one without it.
    message->hide();
    column->addWidget(message);
    client::PopupWrap* popup = open([] {}, body);
    QCoreApplication::processEvents();
    const int before = popup->height();
    message->show();
    // Layout changes travel as posted events, and handling one can post another, so a second round
    // lets the new size reach the panel.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Half the message's height is enough to prove growth without depending on exact spacing.
    EXPECT_GT(popup->height(), before + message->sizeHint().height() / 2);
    EXPECT_EQ(popup->body()->verticalScrollBar()->maximum(), 0) << "nothing to scroll to";
    // The button's position is relative to its own parent, so it is mapped to the panel before the
    // two rectangles are compared.
    const QRect button(popup->confirmButton()->mapTo(popup, QPoint(0, 0)), popup->confirmButton()->size());
    EXPECT_TRUE(popup->rect().contains(button));
}

}  // namespace

namespace {

// Openers give their pop-ups names of their own; the panel keeps its fill, and a click
// beside it closes it only when the opener asks for that.
TEST_F(PopupWrapTest, ARenamedPanelKeepsItsFillAndTheBackdropRuleIsTheOpeners)
{
    auto* popup = new client::PopupWrap(QStringLiteral("Title"), new QLabel(QStringLiteral("body")), 450, [] {});
    // A fill tied to the object name would be lost here, which the pixel comparison below would
    // show.
    popup->setObjectName(QStringLiteral("someDialog"));
    // The last argument asks for closing on a click beside the panel; open leaves it out, and
    // there such a click does nothing.
    overlay = client::showPopup(&window, popup, true);
    QCoreApplication::processEvents();
    const QImage shot = window.grab().toImage();
    // The picture is in window coordinates, so the sampled point, 4 pixels below the panel's top
    // edge, has to be mapped to them.
    const QPoint inside = popup->mapTo(&window, QPoint(popup->width() / 2, 4));
    EXPECT_EQ(shot.pixelColor(inside).rgb(), popup->palette().color(QPalette::Base).rgb());
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(isOpen());
}

}  // namespace
