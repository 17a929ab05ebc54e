// The data centre page over a temporary documents folder, with file operations,
// share and reveal that can be made to fail or wait.

#include "base/async.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/pages/data_center/data_center_page.h"
#include "ui/pages/data_center/data_file_card.h"
#include "ui/pages/data_center/file_desktop.h"
#include "ui/shell/router.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using client::DataCenterPage;

// A fixed local time from which the files' ages are set as offsets, so that both the order and the
// shown text are known beforehand. One hour added gives 08:08 on the same day.
const QDateTime kBase(QDate(2026, 3, 5), QTime(7, 8));

// Wraps the real file operations, so listing and deleting still act on the temporary folder unless
// a flag says otherwise. The page calls these methods on pool threads while the test changes the
// flags on its own thread, which is why the flags are atomic.
class TestOps final : public client::DataFileOps {
public:
    [[nodiscard]] client::DataListing list(const QString& folder) const override
    {
        // The wait comes before the failure check, so a held listing reads failList when it is let
        // go, not when it started.
        if (holdList)
            gate.acquire();
        if (failList)
            return {{}, QStringLiteral("listing refused")};
        return DataFileOps::list(folder);
    }
    bool remove(const QString& folder, const QString& path) const override
    {
        // Holding before the deletion leaves the file on disk until the gate opens, so a test can
        // close the page while the deletion is still pending.
        if (holdRemove)
            gate.acquire();
        // Compares the bare file name, so a test can name "b.csv" without its folder. The file is
        // left untouched and the caller sees the same false that a real refusal gives.
        if (refused.contains(QFileInfo(path).fileName()))
            return false;
        return DataFileOps::remove(folder, path);
    }

    std::atomic<bool> failList = false;
    std::atomic<bool> holdList = false;
    std::atomic<bool> holdRemove = false;
    QStringList refused;  // names kept, as if locked; set before the action
    // Starts with no permits, so a held call blocks until the test releases one. It is mutable
    // because list and remove are const and still have to acquire it.
    mutable QSemaphore gate;
};

// Records what it is asked to share and answers with whatever failure holds. An empty optional
// stands for success; a text is the reason that the page is expected to log.
class FakeShare final : public client::ShareService {
public:
    std::optional<QString> share(const QString& path, const QString& text, QRect at) override
    {
        shared << path;
        texts << text;
        anchor = at;
        return failure;
    }
    std::optional<QString> failure;
    QStringList shared;
    QStringList texts;
    QRect anchor;
};

class FakeRevealer final : public client::FileRevealer {
public:
    void reveal(const QString& path) override { revealed << path; }
    QStringList revealed;
};

// Puts the page in a shown window with the three fakes behind it. Loads and deletions run on the
// global thread pool and come back through the event loop, so tests wait for the listed signal or
// for a toast before they look at the cards. The page pointer has to be null whenever something
// else has already deleted the page.
class DataCenter : public testing::Test {
protected:
    DataCenter()
    {
        // The window has to be shown, because isVisible() on a child is false while its window is
        // hidden, and several checks here rest on it.
        window.resize(800, 600);
        new QVBoxLayout(&window);
        window.show();
    }

    ~DataCenter() override
    {
        // Permits come first: waitForDone() has no time limit here and would hang on a worker
        // still blocked at the gate, for instance after a failed assertion. One hundred is far
        // more than a test holds back.
        ops.gate.release(100);
        QThreadPool::globalInstance()->waitForDone();
        // The page goes while the fakes it points to are still alive. Tests that delete the page
        // themselves, or give it to the router, set the pointer to null, which makes this a no-op.
        delete page;
        support::processEvents();
    }

    [[nodiscard]] QString docs() const { return services.roots().documents; }

    // Writes a file of an exact size and age, in the documents folder unless another one is given.
    // A failed ASSERT leaves this helper but not the test that called it.
    void writeFile(const QString& name, qint64 bytes, const QDateTime& modified, const QString& under = {})
    {
        const QString dir = under.isEmpty() ? docs() : under;
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile file(dir + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    ASSERT_TRUE(file.flush());  // a later flush would stamp the time anew
        // Qt sets file times on an open file, so this has to happen before the file goes out of
        // scope and closes.
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // Opens the page and waits for its first list.
    DataCenterPage* open(bool showBack = false, std::optional<QString> id = std::nullopt)
    {
        // The page receives plain pointers to the fixture's fakes, which therefore have to outlive
        // it.
        page = new DataCenterPage(*services, showBack, std::move(id), {&ops, &share, &revealer});
        // The spy is connected before the event loop runs again, so the first listing cannot slip
        // past it.
        QSignalSpy spy(page, &DataCenterPage::listed);
        window.layout()->addWidget(page);
        // This is EXPECT because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(spy.wait(5000));
        return page;
    }

    // Keeps the order of the cards, so comparing with a list checks the sorting as well as the
    // contents.
    [[nodiscard]] QStringList names() const
    {
        QStringList out;
        for (const client::DataFileCard* card : page->cards())
            out << card->fileName();
        return out;
    }
    [[nodiscard]] QString count() const { return page->findChild<QLabel*>(QStringLiteral("dataCenterCount"))->text(); }
    [[nodiscard]] bool deleteAllShown() const
    {
        return page->findChild<QPushButton*>(QStringLiteral("dataCenterDeleteAll"))->isVisible();
    }
    [[nodiscard]] bool emptyShown() const
    {
        return page->findChild<QWidget*>(QStringLiteral("dataCenterEmpty"))->isVisible();
    }
    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    // Null when no confirmation is open. question() and confirm() use the result unchecked, so a
    // dialog has to be open before they are called.
    [[nodiscard]] client::PopupWrap* confirmation() const
    {
        return client::ConfirmDialog::shown(&window);
    }
    [[nodiscard]] QString question() const
    {
        return confirmation()->findChild<QLabel*>(QStringLiteral("confirmText"))->text();
    }
    // Answers the open confirmation and waits for the list to change.
    bool confirm()
    {
        QSignalSpy spy(page, &DataCenterPage::listed);
        confirmation()->confirmButton()->click();
        // A quick worker may finish before the click returns.
        return support::waitUntil([&] { return !spy.isEmpty(); });
    }
    // Presses the named tool button on the card of that file. A name without a card presses
    // nothing, and the failure then shows up in the checks that follow.
    void clickOn(const QString& name, const char* button)
    {
        for (client::DataFileCard* card : page->cards()) {
            if (card->fileName() == name)
                card->findChild<QToolButton*>(QLatin1String(button))->click();
        }
    }

    // Members are destroyed in reverse order, so the window goes before the fakes and the services
    // go last.
    support::TestServices services;
    support::LogCapture logs;
    TestOps ops;
    FakeShare share;
    FakeRevealer revealer;
    QWidget window;
    DataCenterPage* page = nullptr;
};

TEST_F(DataCenter, ListsTheDocumentsFolderNewestFirstWithTimeAndSize)
{
    writeFile(QStringLiteral("a.csv"), 1023, kBase);
    writeFile(QStringLiteral("b.xlsx"), 1048576, kBase.addSecs(3600));
    // The hidden file is the newest of the four, so it would head the list if it were not skipped.
    // The file in the sub-folder is left out as well, which makes the count 2.
    writeFile(QStringLiteral(".partial.csv"), 3, kBase.addSecs(7200));
    writeFile(QStringLiteral("inner.csv"), 3, kBase, docs() + QStringLiteral("/project-1"));
    open();

    EXPECT_EQ(names(), (QStringList{"b.xlsx", "a.csv"}));
    EXPECT_EQ(count(), QStringLiteral("2 files"));
    EXPECT_TRUE(deleteAllShown());
    EXPECT_FALSE(emptyShown());
    // 1048576 bytes are exactly 1024 * 1024 and show as 1.0 MB, while 1023 bytes stay just below
    // the first step and show as plain bytes.
    EXPECT_EQ(page->cards()[0]->details(), QStringLiteral("3/5/2026 08:08  1.0 MB"));
    EXPECT_EQ(page->cards()[1]->details(), QStringLiteral("3/5/2026 07:08  1023 B"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("dataCenterTitle"))->text(), QStringLiteral("Data Center"));
    // The app shell's page has no back button.
    EXPECT_EQ(page->findChild<QToolButton*>(QStringLiteral("dataCenterBack")), nullptr);
}

TEST_F(DataCenter, AProjectsMissingSubFolderIsCreatedAndShownEmpty)
{
    writeFile(QStringLiteral("a.csv"), 10, kBase);
    open(true, QStringLiteral("project/7"));

    // The slash in the id is percent-encoded, so "project/7" becomes one folder named
    // "project%2F7" and not a folder "7" inside "project". The file a.csv in the parent folder
    // must not appear.
    EXPECT_EQ(page->folder(), docs() + QStringLiteral("/project%2F7"));
    EXPECT_TRUE(QFileInfo(docs() + QStringLiteral("/project%2F7")).isDir());
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(count(), QStringLiteral("0 files"));
    EXPECT_FALSE(deleteAllShown());
    EXPECT_TRUE(emptyShown());
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("dataCenterEmpty"))->findChildren<QLabel*>().last()->text(),
              QStringLiteral("No data files"));
    auto* back = page->findChild<QToolButton*>(QStringLiteral("dataCenterBack"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
}

TEST_F(DataCenter, TheBackButtonPopsThePageOffTheRouter)
{
    shell::Route root;
    root.children.push_back(
        shell::Route{QStringLiteral("home"), [](const shell::RouteState&) { return new QLabel(QStringLiteral("home")); },
                     {}, false, {}});
    shell::Router router(std::move(root), {}, services.clock);
    window.layout()->addWidget(router.view());
    router.go(QStringLiteral("/home"));
    // Built directly and not through open(), which would put the page into the window's layout;
    // here the router has to take it over.
    page = new DataCenterPage(*services, true, QStringLiteral("p1"), {&ops, &share, &revealer});
    const QPointer<DataCenterPage> pushed(page);
    client::launch(router.pushPage(page), QStringLiteral("push"));
    // The transition runs on the test clock, so it ends when the clock is moved, not after real
    // time.
    services.clock.advance(shell::Router::kTransitionMs);
    support::processEvents();
    ASSERT_EQ(router.depth(), 2);

    page->findChild<QToolButton*>(QStringLiteral("dataCenterBack"))->click();
    services.clock.advance(shell::Router::kTransitionMs);
    support::processEvents();
    // No event loop is running to which control could return, so deferred deletions are sent by
    // hand. Without this the page could still exist when the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(router.depth(), 1);
    EXPECT_TRUE(pushed.isNull());
    page = nullptr;  // the router's
}

TEST_F(DataCenter, RefreshShowsNewFilesAndAFailedLoadKeepsTheList)
{
    writeFile(QStringLiteral("a.csv"), 10, kBase);
    open();
    writeFile(QStringLiteral("new.csv"), 10, kBase.addSecs(60));

    // One spy serves both reloads and is not cleared, so F5 is expected to bring its size to 1 and
    // the pull to bring it to 2.
    QSignalSpy spy(page, &DataCenterPage::listed);
    QTest::keyClick(page, Qt::Key_F5);
    ASSERT_TRUE(support::waitUntil([&] { return spy.size() == 1; }));
    EXPECT_EQ(names(), (QStringList{"new.csv", "a.csv"}));

    // Pulling at the top: three wheel notches up.
    writeFile(QStringLiteral("pulled.csv"), 10, kBase.addSecs(120));
    // A scroll area gets its wheel events through the viewport, so they are sent there and not to
    // the page.
    QWidget* viewport = page->findChild<QScrollArea*>(QStringLiteral("dataCenterList"))->viewport();
    for (int i = 0; i < 3; ++i) {
        // An angle delta of 120 is one notch in Qt, positive for upwards. Three events make 360 in
        // total while the list already stands at its top.
        QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    ASSERT_TRUE(support::waitUntil([&] { return spy.size() == 2; }));
    EXPECT_EQ(names(), (QStringList{"pulled.csv", "new.csv", "a.csv"}));

    // A failed load is awaited through its toast. The toast has a general text, while the reason
    // given by TestOps::list goes to the log.
    ops.failList = true;
    page->findChild<QToolButton*>(QStringLiteral("dataCenterRefresh"))->click();
    ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QStringLiteral("Failed to read files. Please try again later."));
    EXPECT_EQ(client::shownToast(&window)->kind(), client::ToastKind::failure);
    EXPECT_TRUE(logs.contains(QStringLiteral("加载数据中心文件失败: listing refused")));
    EXPECT_EQ(names(), (QStringList{"pulled.csv", "new.csv", "a.csv"}));
}

TEST_F(DataCenter, DeletesOneFileAfterConfirmationAndKeepsItOnCancelOrFailure)
{
    writeFile(QStringLiteral("a.csv"), 10, kBase);
    writeFile(QStringLiteral("b.csv"), 10, kBase.addSecs(60));
    open();

    clickOn(QStringLiteral("a.csv"), "dataFileDelete");
    ASSERT_NE(confirmation(), nullptr);
    EXPECT_EQ(confirmation()->titleLabel()->text(), QStringLiteral("Delete this file?"));
    EXPECT_EQ(question(), QStringLiteral("This action cannot be undone. Delete \"a.csv\"?"));
    EXPECT_EQ(confirmation()->confirmButton()->text(), QStringLiteral("Delete"));
    confirmation()->cancelButton()->click();
    // The closed dialog is removed by a deferred deletion, which has to run before confirmation()
    // can be expected to find nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(confirmation(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(docs() + QStringLiteral("/a.csv")));
    EXPECT_EQ(names(), (QStringList{"b.csv", "a.csv"}));

    // Set before the click, because the list is not atomic and a worker reads it once the deletion
    // starts.
    ops.refused = QStringList{QStringLiteral("b.csv")};
    clickOn(QStringLiteral("b.csv"), "dataFileDelete");
    // The button is clicked directly because confirm() waits for a new listing, whereas a refused
    // single deletion is recognised by its toast.
    confirmation()->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QStringLiteral("failed"));
    EXPECT_EQ(names(), (QStringList{"b.csv", "a.csv"}));
    // Clears away the answered dialog, so that the next confirmation found is the one for a.csv.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    clickOn(QStringLiteral("a.csv"), "dataFileDelete");
    ASSERT_TRUE(confirm());
    EXPECT_FALSE(QFileInfo::exists(docs() + QStringLiteral("/a.csv")));
    EXPECT_EQ(names(), (QStringList{"b.csv"}));
    EXPECT_EQ(toast(), QStringLiteral("Deleted successfully"));
    EXPECT_EQ(client::shownToast(&window)->kind(), client::ToastKind::success);
}

TEST_F(DataCenter, DeleteAllWithOneLockedFileReloadsWhatIsLeft)
{
    for (int i = 0; i < 4; ++i)
        writeFile(QStringLiteral("f%1.csv").arg(i), 10, kBase.addSecs(i));
    open();
    // The page lists f3, f2, f1, f0. The refused file is in the middle, so the result shows that
    // one refusal does not stop the other three deletions.
    ops.refused = QStringList{QStringLiteral("f2.csv")};

    page->findChild<QPushButton*>(QStringLiteral("dataCenterDeleteAll"))->click();
    ASSERT_NE(confirmation(), nullptr);
    EXPECT_EQ(confirmation()->titleLabel()->text(), QStringLiteral("Delete all files?"));
    EXPECT_EQ(question(), QStringLiteral("This action cannot be undone. Delete all 4 files?"));
    ASSERT_TRUE(confirm());
    // The new listing and the toast are awaited separately, so the test does not depend on which
    // of them comes first.
    ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QStringLiteral("failed"));
    EXPECT_EQ(names(), (QStringList{"f2.csv"}));
    EXPECT_EQ(QDir(docs()).entryList(QDir::Files), (QStringList{"f2.csv"}));
}

TEST_F(DataCenter, DeleteAllLeavesTheEmptyView)
{
    writeFile(QStringLiteral("a.csv"), 10, kBase);
    writeFile(QStringLiteral("b.csv"), 10, kBase.addSecs(1));
    open();

    page->findChild<QPushButton*>(QStringLiteral("dataCenterDeleteAll"))->click();
    ASSERT_TRUE(confirm());
    EXPECT_EQ(toast(), QStringLiteral("successful"));
    EXPECT_EQ(count(), QStringLiteral("0 files"));
    EXPECT_FALSE(deleteAllShown());
    EXPECT_TRUE(emptyShown());
    EXPECT_TRUE(QDir(docs()).entryList(QDir::Files).isEmpty());
}

TEST_F(DataCenter, OpenShareAndRevealHandTheFileOnAndReportFailures)
{
    writeFile(QStringLiteral("a.csv"), 10, kBase);
    open();
    const QString path = docs() + QStringLiteral("/a.csv");

    clickOn(QStringLiteral("a.csv"), "dataFileOpen");
    EXPECT_EQ(services.urlLauncher.launched, (QList<QUrl>{QUrl::fromLocalFile(path)}));
    // A successful open stays silent, so the toast checked below can only come from the second,
    // failing attempt.
    EXPECT_TRUE(toast().isEmpty());
    services.urlLauncher.opens = false;
    clickOn(QStringLiteral("a.csv"), "dataFileOpen");
    EXPECT_EQ(toast(), QStringLiteral("Failed to open file, please try again"));
    EXPECT_TRUE(logs.contains(QStringLiteral("open file failed: ")));

    clickOn(QStringLiteral("a.csv"), "dataFileShare");
    EXPECT_EQ(share.shared, (QStringList{path}));
    EXPECT_EQ(share.texts, (QStringList{"Share file"}));
    // The rectangle tells the share service where on screen the request came from, so it must not
    // be empty.
    EXPECT_FALSE(share.anchor.isEmpty());
    share.failure = QStringLiteral("no mail program");
    clickOn(QStringLiteral("a.csv"), "dataFileShare");
    EXPECT_EQ(toast(), QStringLiteral("Share failed, please try again"));
    EXPECT_TRUE(logs.contains(QStringLiteral("share file failed: no mail program")));

    clickOn(QStringLiteral("a.csv"), "dataFileReveal");
    EXPECT_EQ(revealer.revealed, (QStringList{path}));
}

TEST_F(DataCenter, ResultsArrivingAfterThePageClosedAreDropped)
{
    writeFile(QStringLiteral("a.csv"), 10, kBase);
    // Set before the page exists, since its first load would otherwise run straight through.
    ops.holdList = true;
    page = new DataCenterPage(*services, false, std::nullopt, {&ops, &share, &revealer});
    window.layout()->addWidget(page);
    support::processEvents(1);  // the load has started and waits on the gate
    delete page;
    page = nullptr;
    // One permit lets the waiting worker finish after its page is gone. The events processed next
    // are where a late result would arrive.
    ops.gate.release();
    QThreadPool::globalInstance()->waitForDone();
    support::processEvents(10);
    EXPECT_TRUE(toast().isEmpty());

    // A deletion confirmed, then the page closed before it ended.
    ops.holdList = false;
    open();
    ops.holdRemove = true;
    clickOn(QStringLiteral("a.csv"), "dataFileDelete");
    confirmation()->confirmButton()->click();
    delete page;
    page = nullptr;
    // A semaphore keeps its permit, so it does not matter whether the worker has already reached
    // the gate or gets there later.
    ops.gate.release();
    QThreadPool::globalInstance()->waitForDone();
    support::processEvents(10);
    EXPECT_TRUE(toast().isEmpty());
    // Closing the page drops the report of the deletion but not the deletion itself, which was
    // already confirmed.
    EXPECT_FALSE(QFileInfo::exists(docs() + QStringLiteral("/a.csv")));
}

}  // namespace
