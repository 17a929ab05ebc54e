// The one two-button question: every way of leaving it gives the awaited answer, and
// Esc answers the question before a shortcut of the screen behind sees the key.

#include "base/async.h"
#include "support/await.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using client::ConfirmDialog;
using client::PopupWrap;

enum class Leave { confirm, cancel, closeIcon, outsideClick, escape, windowGone };

struct AnswerRow {
    const char* name;
    Leave leave;
    bool expected;
};

// Holds a shown window and the answer to the question asked on it. The window is behind a pointer
// so that a test can destroy it while the question is still open.
class ConfirmFixture : public testing::Test {
protected:
    ConfirmFixture()
    {
        window->resize(920, 800);
        window->show();
    }

    // Starts a question as a screen does and keeps its answer.
    void ask(client::ConfirmRequest request)
    {
        // The lambda captures nothing on purpose. Its closure is gone once ask returns, while the
        // coroutine may still be suspended; parameters are kept in the coroutine frame, whereas
        // captures would dangle.
        auto run = [](ConfirmFixture* self, QWidget* anchor, client::ConfirmRequest r) -> QCoro::Task<> {
            self->answer = co_await ConfirmDialog::open(anchor, std::move(r));
        };
        client::launch(run(this, window.get(), std::move(request)), QStringLiteral("question"));
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Empty means the question is still open, which must stay distinct from an answer of false.
    std::optional<bool> answer;
};

// Takes the parameter through an interface, so the plain TEST_F tests can share the same fixture
// without a row.
class ConfirmAnswers : public ConfirmFixture, public testing::WithParamInterface<AnswerRow> {};

TEST_P(ConfirmAnswers, GiveTheAwaitedAnswerAfterTheQuestionClosed)
{
    const AnswerRow& row = GetParam();
    client::ConfirmRequest request{QStringLiteral("Delete"), QStringLiteral("Target <b>7</b>?")};
    ask(request);
    // No events are processed between ask and this line, so the coroutine must run up to the open
    // question within launch.
    PopupWrap* popup = ConfirmDialog::shown(window.get());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Delete"));
    const auto* text = popup->findChild<QLabel*>(QStringLiteral("confirmText"));
    ASSERT_NE(text, nullptr);
    // The request text contains a tag, which must appear as typed instead of turning the 7 bold.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(popup->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(popup->confirmButton()->text(), QStringLiteral("Confirm"));

    switch (row.leave) {
    case Leave::confirm:
        QTest::mouseClick(popup->confirmButton(), Qt::LeftButton);
        break;
    case Leave::cancel:
        QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
        break;
    case Leave::closeIcon:
        QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
        break;
    case Leave::outsideClick:
        // The click goes to the overlay that holds the panel, near its corner and so beside the
        // panel.
        QTest::mouseClick(client::ModalOverlay::holding(popup), Qt::LeftButton, {}, QPoint(5, 5));
        break;
    case Leave::escape:
        QTest::keyClick(popup->confirmButton(), Qt::Key_Escape);
        break;
    case Leave::windowGone:
        // The asker is still suspended when its window goes. It must be resumed with false instead
        // of waiting for ever, and popup must not be used from here on.
        window.reset();
        break;
    }
    // Never from inside the click: the asker resumes from the event loop.
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(support::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, row.expected);
    // After windowGone there is no window left to look in.
    if (window)
        EXPECT_EQ(ConfirmDialog::shown(window.get()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, ConfirmAnswers,
                         testing::Values(AnswerRow{"confirm", Leave::confirm, true},
                                         AnswerRow{"cancel", Leave::cancel, false},
                                         AnswerRow{"closeIcon", Leave::closeIcon, false},
                                         AnswerRow{"outsideClick", Leave::outsideClick, false},
                                         AnswerRow{"escape", Leave::escape, false},
                                         AnswerRow{"windowGone", Leave::windowGone, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfirmFixture, DangerSaysDeleteAndTheCallbackFormActsAtConfirmOnly)
{
    // The last field, true, changes the confirm button's text from Confirm to Delete.
    client::ConfirmRequest request{QStringLiteral("Delete"), QStringLiteral("Path 2"), QString(), true};
    int confirmed = 0;
    ConfirmDialog::ask(window.get(), request, [&] { ++confirmed; });
    PopupWrap* popup = ConfirmDialog::shown(window.get());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->confirmButton()->text(), QStringLiteral("Delete"));
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    // Lets anything still queued run first, so a callback that came late after the cancel would be
    // counted.
    support::processEvents();
    EXPECT_EQ(confirmed, 0);

    ConfirmDialog::ask(window.get(), request, [&] { ++confirmed; });
    QTest::mouseClick(ConfirmDialog::shown(window.get())->confirmButton(), Qt::LeftButton);
    // At the click: what it starts is under way even when the asker goes next.
    EXPECT_EQ(confirmed, 1);
    // No events run after the click, so shown must stop reporting the question within the click
    // itself.
    EXPECT_EQ(ConfirmDialog::shown(window.get()), nullptr);
}

// A screen's own Esc (leave, full screen) waits while a question is open: the first Esc
// answers the topmost pop-up, the next one is the screen's.
TEST_F(ConfirmFixture, EscAnswersTheTopmostPopUpBeforeTheScreensShortcut)
{
    auto* screen = new QPushButton(QStringLiteral("screen"), window.get());
    screen->setFocus();
    int left = 0;
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window.get());
    // A window shortcut fires wherever the focus is in the window, so it competes with the pop-ups
    // for each Esc; left counts how often it wins.
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, [&] { ++left; });

    auto* under = new PopupWrap(QStringLiteral("Panel"), new QLabel(QStringLiteral("body")), 450, [] {});
    // The QPointer turns null once the overlay is deleted, which is how the test sees the panel
    // go.
    QPointer<client::ModalOverlay> panel = client::showPopup(window.get(), under);
    // Three takers for Esc are now stacked: the question on top, the panel under it, and the
    // screen's shortcut behind both.
    ask(client::ConfirmRequest{QStringLiteral("Sure?"), QStringLiteral("Really")});
    ASSERT_NE(ConfirmDialog::shown(window.get()), nullptr);

    // Typed where the focus is, even outside the pop-ups.
    screen->setFocus();
    // The key goes to a button behind both pop-ups. The question must still take it, leaving the
    // panel open and the shortcut unfired.
    QTest::keyClick(screen, Qt::Key_Escape);
    ASSERT_TRUE(support::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(left, 0);

    QTest::keyClick(screen, Qt::Key_Escape);
    // The second Esc is the panel's. The check waits because the overlay may be deleted only after
    // the key has been handled.
    EXPECT_TRUE(support::waitUntil([&] { return panel.isNull(); }));
    EXPECT_EQ(left, 0);

    // With no pop-up left, the same key reaches the shortcut at last.
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_EQ(left, 1);
}

}  // namespace
