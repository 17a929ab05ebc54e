// The awaited pop-ups: a confirmation, a wheel picker and a bottom sheet complete
// with their answer; a click beside them or Esc answers none.

#include "support/await.h"
#include "support/screen_probe.h"
#include "ui/components/column_picker.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/screen_dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using client::ModalOverlay;

// A sheet that would be taller than any window.
class TallSheet final : public QPushButton {
public:
    TallSheet() : QPushButton(QStringLiteral("done")) {}
    [[nodiscard]] QSize sizeHint() const override { return {100, 2000}; }
};

// Runs `task` while `act` answers what it opened.
template <typename T>
std::optional<T> answered(QCoro::Task<T> task, const std::function<void()>& act)
{
    // Stays empty until the task completes, so callers first assert on it and then check the value
    // inside. Where T is itself optional, the outer level says that an answer came and the inner
    // one which.
    std::optional<T> result;
    auto run = [](QCoro::Task<T> t, std::optional<T>* out) -> QCoro::Task<> { *out = co_await std::move(t); };
    auto running = run(std::move(task), &result);
    // QCoro starts a task at once, so the pop-up has been asked for by now; this pass lets pending
    // show and layout events run before `act` looks for it.
    QCoreApplication::processEvents();
    act();
    support::waitUntil([&] { return result.has_value(); });
    // Widgets closed through deleteLater are destroyed here, so that the next top() or findChild
    // does not meet an old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

class DialogsTest : public testing::Test {
public:
    DialogsTest()
    {
        // The sheet tests count on this height of 600.
        window.resize(800, 600);
        anchor = new QLabel(&window);
        window.show();
    }

    [[nodiscard]] ModalOverlay* top() const { return ModalOverlay::topmost(anchor); }
    // Needs an open overlay, since top() is null without one. The point (2, 2) is in its corner,
    // beside the content.
    void clickBeside() const { QTest::mouseClick(top(), Qt::LeftButton, {}, QPoint(2, 2)); }
    // The key goes to the content, so Esc has to work from inside the pop-up.
    void pressEsc() const { QTest::keyClick(top()->content(), Qt::Key_Escape); }

    QWidget window;
    QLabel* anchor;
};

TEST_F(DialogsTest, ConfirmationAnswers)
{
    struct Row {
        const char* name;
        std::function<void(DialogsTest&)> act;
        bool answer;
    };
    const Row table[] = {
        {"confirm", [](DialogsTest& t) { QTest::mouseClick(support::shownPopup(t.window)->confirmButton(), Qt::LeftButton); }, true},
        {"cancel", [](DialogsTest& t) { QTest::mouseClick(support::shownPopup(t.window)->cancelButton(), Qt::LeftButton); }, false},
        {"beside", [](DialogsTest& t) { t.clickBeside(); }, false},
        {"esc", [](DialogsTest& t) { t.pressEsc(); }, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        client::ConfirmRequest request;
        request.title = QStringLiteral("Clear unread messages?");
        request.message = QStringLiteral("<i>Continue?</i>");
        const auto answer = answered(client::ScreenDialogs::standard().confirm(anchor, request), [&] {
            client::PopupWrap* popup = support::shownPopup(window);
            // A failed ASSERT in here leaves only this lambda, not the test.
            ASSERT_NE(popup, nullptr);
            const auto labels = popup->findChildren<QLabel*>();
            // A QLabel left on its automatic format would read the tags as markup and show
            // italics, so both the raw text and the plain format are required.
            const bool plain = std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
                return l->text() == QStringLiteral("<i>Continue?</i>") && l->textFormat() == Qt::PlainText;
            });
            EXPECT_TRUE(plain) << "the text is drawn as it is";
            row.act(*this);
        });
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, row.answer);
        EXPECT_EQ(top(), nullptr);
    }
}

TEST_F(DialogsTest, WheelPickerReportsTheConfirmedRow)
{
    const QStringList options{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const auto chosen = answered(client::pickRow(anchor, QStringLiteral("Pick"), options, 1), [&] {
        auto* picker = qobject_cast<client::ColumnPicker*>(top()->content());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->selectedRows(), QList<int>{1}) << "opens at the start row";
        // Column 0, row 2, counted from zero: the answer below is 2, which stands for "C".
        picker->selectRow(0, 2);
        QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, std::optional<int>(2));

    const auto cancelled = answered(client::pickRow(anchor, QStringLiteral("Pick"), options, 0), [&] { pressEsc(); });
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(*cancelled, std::nullopt);
}

TEST_F(DialogsTest, FilePickerAnswersThePickedFileOrNone)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plan.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    client::FileRequest request;
    request.title = QStringLiteral("Floor plan");
    request.folder = folder.path();
    request.filters = QStringList{QStringLiteral("Pictures (*.png)")};
    // Returns a pointer, so it can only EXPECT: GoogleTest's ASSERT needs a void function. The
    // callers assert again before they use the dialog.
    const auto openDialog = [this] {
        auto* dialog = window.findChild<QFileDialog*>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    };
    const auto picked = answered(client::ScreenDialogs::standard().pickFile(anchor, request), [&] {
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        // Typed and accepted as a user does; the dialog's own selection waits for its folder to load.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // fileNameEdit is an object name inside Qt's own file dialog, not public API, and a native
        // dialog would not offer it.
        ASSERT_NE(name, nullptr);
        name->setText(path);
        // QFileDialog makes accept() protected; through the QDialog base it is public, and the
        // virtual call still reaches the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, std::optional<QString>(path));

    const auto none = answered(client::ScreenDialogs::standard().pickFile(anchor, request), [&] {
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    });
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, std::nullopt);
}

TEST_F(DialogsTest, SheetCompletesWithItsResultAndKeepsItsCap)
{
    auto* sheet = new TallSheet;
    QObject::connect(sheet, &QPushButton::clicked, sheet, [sheet] { client::closeSheet(sheet, QStringLiteral("picked")); });
    const auto result = answered(client::openBottomSheet(anchor, sheet, 0.5), [&] {
        // The hint asks for 2000, but the cap is 0.5 of the window's 600.
        EXPECT_EQ(sheet->height(), 300) << "half of the window at most";
        // QRect::bottom() is top + height - 1, so a sheet on the lower edge of a window 600 high
        // ends at 599.
        EXPECT_EQ(sheet->geometry().bottom(), window.height() - 1);
        QTest::mouseClick(sheet, Qt::LeftButton);
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QVariant(QStringLiteral("picked")));

    const auto none = answered(client::openBottomSheet(anchor, new QLabel(QStringLiteral("x"))), [&] { clickBeside(); });
    ASSERT_TRUE(none);
    // A dismissed sheet still completes its task; the answer is then an invalid QVariant.
    EXPECT_FALSE(none->isValid());

    // A list sheet still loading hints a small height; its minimum keeps room for the rows.
    auto* loading = new QLabel(QStringLiteral("x"));
    loading->setMinimumHeight(200);
    answered(client::openBottomSheet(anchor, loading, 0.9), [&] {
        // The minimum of 200 is under the cap of 0.9 * 600 = 540, so it is kept in full.
        EXPECT_EQ(loading->height(), 200);
        EXPECT_EQ(loading->geometry().bottom(), window.height() - 1) << "the whole sheet inside the window";
        clickBeside();
    });
}

TEST_F(DialogsTest, SheetWhoseWindowGoesEndsWithNone)
{
    // On the heap, because this window is deleted while its sheet is open; the fixture's window is
    // a member and cannot go that way.
    auto* own = new QWidget;
    own->resize(400, 300);
    own->show();
    // Deleting the window must itself finish the task, since no click or key follows and
    // answered() still waits for a result.
    const auto none = answered(client::openBottomSheet(own, new QLabel(QStringLiteral("x"))), [&] { delete own; });
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->isValid());
}

TEST_F(DialogsTest, InstalledDialogsAnswerForWidgetsInside)
{
    struct Refusing final : client::ScreenDialogs {
        QCoro::Task<bool> confirm(QWidget*, client::ConfirmRequest) override { co_return false; }
        QCoro::Task<std::optional<int>> pickRow(QWidget*, client::WheelRequest) override { co_return 7; }
        QCoro::Task<QVariant> openSheet(QWidget*, QWidget* sheet, double) override
        {
            // This override never shows the sheet or gives it a parent, so it has to free it
            // itself.
            delete sheet;
            co_return {};
        }
        QCoro::Task<std::optional<QString>> pickFile(QWidget*, client::FileRequest) override { co_return std::nullopt; }
    } refusing;
    EXPECT_EQ(&client::dialogsFor(anchor), &client::ScreenDialogs::standard());
    // Set on the window, yet found from the label inside it.
    client::installDialogs(&window, &refusing);
    EXPECT_EQ(&client::dialogsFor(anchor), &refusing);
    // Null brings the standard dialogs back. It also matters for lifetime: `refusing` dies with
    // this test body, before the fixture's window.
    client::installDialogs(&window, nullptr);
    EXPECT_EQ(&client::dialogsFor(anchor), &client::ScreenDialogs::standard());
}

}  // namespace
