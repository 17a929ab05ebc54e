// The detail's Events and Actions cards over a FakeCloud whose attachments lie on a
// file host of their own (a second loopback port): the toggle and the empty state,
// the download's file name, place, opening and failures, and sending a comment.

#include "base/l10n/gen/app_l10n.h"
#include "ui/pages/workorder/workorder_detail_actions.h"
#include "ui/pages/workorder/workorder_detail_events.h"
#include "ui/pages/workorder/workorder_event_view.h"
#include "view_models/workorder/workorder_attachment_save.h"
#include "detail_fixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace workorder_test {
namespace {

using namespace detail_fixture;

// Key of the comment call, used both to replace its answer with serveZiv() and to look up what was
// sent with zivCalls().
const QString kComment = QStringLiteral("QevWorkorder__addComment");

// The least an event needs here, an id and a type; tests add further fields to the returned
// object.
Json event(const char* id, const char* type)
{
    Json e = Json::object();
    e["id"] = id;
    e["eventType"] = type;
    return e;
}

// A comment with an attachment record named `name` (none: no record) whose bytes the
// file host serves.
Json attached(const char* id, std::optional<std::string> name, const char* bytes = "PDF-BYTES")
{
    Json e = event(id, "COMMENT");
    Json info = Json::object();
    info["attachmentId"] = std::string("att-") + id;
    info["fileName"] = name ? Json(*name) : Json();
    Json detail = Json::object();
    detail["attachment"] = info;
    e["detailJson"] = detail;
    e["attachmentText"] = bytes;
    return e;
}

// Adds the events to the detail fixture. openWith() has to come before card() and download(),
// since both go through the page it creates.
class EventsCard : public DetailPage {
protected:
    // User and record are put in the cloud before open(), because the page starts loading as soon
    // as it is built. On return the detail is loaded and the current user known.
    void openWith(const Json& events)
    {
        signInAs("u-creator");
        Json r = record();
        r["events"] = events;
        serve(r);
        open();
    }

    [[nodiscard]] client::WorkorderEventsCard& card() const { return *page->eventsCard(); }
    // Asks the same helper that names the folder for the application, so the tests hold no second
    // copy of its rule.
    [[nodiscard]] QString folder() const
    {
        return client::workorderAttachmentsFolder(services.roots().documents);
    }
    // Waits for the whole download, so file, launcher and toast can be checked on the next line.
    // Tests that look at a running download click the button instead.
    void download(const char* eventId) { support::await(card().downloadAttachment(QString::fromLatin1(eventId))); }
};

TEST_F(EventsCard, CommentsOnlyUntilExpand)
{
    // Neither event is a comment, so the collapsed card shows its empty state, yet the toggle is
    // offered because there is something to expand to.
    openWith(Json::array({event("1", "CREATE"), event("2", "UPDATE")}));
    EXPECT_FALSE(card().emptyState()->isHidden());
    EXPECT_FALSE(card().toggleButton()->isHidden());
    EXPECT_EQ(card().toggleButton()->text(), QStringLiteral("Expand"));
    QTest::mouseClick(card().toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(card().emptyState()->isHidden());
    EXPECT_EQ(card().panels().size(), 2);
    EXPECT_EQ(card().panelWidgets().size(), 2);
    EXPECT_EQ(card().toggleButton()->text(), QStringLiteral("Collapse"));
}

// The panels' widgets are kept across Expand and Collapse and given new events: each
// Download button follows its own event, and a compact panel never keeps one.
TEST_F(EventsCard, ExpandAndCollapseKeepEachDownloadWithItsEvent)
{
    Json update = event("u-2", "UPDATE");
    update["updateTitle"] = "Deck camera";
    // The update lies between the two comments on purpose. Collapsed, the second panel belongs to
    // c-3; expanded, it belongs to u-2 and c-3 moves to the third, so a widget that kept its
    // former button would show up in the list of ids.
    openWith(Json::array({attached("c-1", "first.pdf", "FIRST"), update, attached("c-3", "third.pdf", "THIRD")}));
    // Reads, in panel order, the event id that the button of each panel carries at this moment,
    // with "-" for a panel without a button.
    const auto downloads = [this] {
        QStringList ids;
        for (QWidget* widget : card().panelWidgets()) {
            // The cast is unchecked: it relies on the card filling panelWidgets() with
            // WorkorderEventView objects.
            const auto* view = static_cast<client::WorkorderEventView*>(widget);
            ids.append(view->downloadButton() ? view->downloadButton()->property("eventId").toString()
                                              : QStringLiteral("-"));
        }
        return ids;
    };
    EXPECT_EQ(downloads(), (QStringList{QStringLiteral("c-1"), QStringLiteral("c-3")}));
    QTest::mouseClick(card().toggleButton(), Qt::LeftButton);
    EXPECT_EQ(downloads(), (QStringList{QStringLiteral("c-1"), QStringLiteral("-"), QStringLiteral("c-3")}));
    const auto* compact = static_cast<client::WorkorderEventView*>(card().panelWidgets()[1]);
    EXPECT_TRUE(compact->texts().join(QLatin1Char('|')).contains(QStringLiteral("Deck camera")));

    QToolButton* third = card().downloadButton(QStringLiteral("c-3"));
    ASSERT_TRUE(third);
    // A real click goes further than the property: the saved bytes "THIRD" prove that the handler,
    // too, uses the event the panel now shows.
    QTest::mouseClick(third, Qt::LeftButton);
    // The launch is the last visible step of a download, so once it is recorded the saved file can
    // be read.
    ASSERT_TRUE(support::waitUntil([&] { return !services.urlLauncher.launched.isEmpty(); }));
    QFile saved(QDir(folder()).filePath(QStringLiteral("third.pdf")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("THIRD"));

    // Back to two panels: no "-" may be left over from the expanded state.
    QTest::mouseClick(card().toggleButton(), Qt::LeftButton);
    EXPECT_EQ(downloads(), (QStringList{QStringLiteral("c-1"), QStringLiteral("c-3")}));
}

TEST_F(EventsCard, NoEventsNoToggle)
{
    // With no events at all there is nothing to expand, so the toggle goes as well; with hidden
    // events it stays next to the same empty state.
    openWith(Json::array());
    EXPECT_FALSE(card().emptyState()->isHidden());
    EXPECT_TRUE(card().toggleButton()->isHidden());
    // Gathers the texts of all labels below the empty state, so the test does not depend on how
    // that widget is built.
    QStringList texts;
    for (const QLabel* label : card().emptyState()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("No events")));
}

// The event's name first, then the platform's, then "<eventId>-<ms>"; only the last
// part of a name, never a control character; a kind of the accepted list is opened,
// any other file only has its folder shown. The file host never sees the token.
TEST_F(EventsCard, DownloadNamesPlacesAndOpens)
{
    // The expected fallback name, taken from the fake clock before any download; it matches only
    // while the clock stands still during the loop.
    const QString stamped = QStringLiteral("ev-1-%1").arg(services.clock.nowMs());
    // One name to resolve: what the event says, what the platform says, the file name expected on
    // disk and whether that file is opened.
    struct Case {
        const char* name;
        std::optional<std::string> eventName;
        std::optional<std::string> platformName;  // the host's record, when it differs
        QString saved;
        bool opened;  // else its folder is shown
    };
    // "../../x.pdf" keeps its last part, x.pdf. ".." leaves no usable name, so server.pdf is
    // taken. With neither name usable the stamp is used; it has no extension, so just the folder
    // is shown, as for setup.exe. The literal "a\x01" "b.pdf" is split because a hex escape runs
    // on over hex digits and would swallow the b.
    const Case cases[] = {
        {"a path", "../../x.pdf", std::nullopt, QStringLiteral("x.pdf"), true},
        {"dots", "..", std::string("server.pdf"), QStringLiteral("server.pdf"), true},
        {"empty, none from the platform", "", std::nullopt, stamped, false},
        {"a control character", "a\x01" "b.pdf", std::nullopt, stamped, false},
        {"a program", "setup.exe", std::nullopt, QStringLiteral("setup.exe"), false},
    };
    for (const auto& c : cases) {
        // The case's name doubles as the file's bytes. Two cases save under the same stamped name,
        // so reading the bytes back shows that the file comes from this case and not from the one
        // before.
        Json e = attached("ev-1", c.eventName, c.name);
        // Set only for the case that needs it; otherwise the platform's record has no name of its
        // own to offer.
        if (c.platformName)
            e["serverFileName"] = *c.platformName;
        openWith(Json::array({e}));
        // The launcher's list outlives the page, and the check below wants exactly one entry per
        // case.
        services.urlLauncher.launched.clear();
        download("ev-1");
        const QString path = QDir(folder()).filePath(c.saved);
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(saved.readAll(), QByteArray(c.name)) << c.name;
        ASSERT_EQ(services.urlLauncher.launched.size(), 1) << c.name;
        // Compares the whole URL, so showing the folder when the file should open, or the reverse,
        // fails.
        EXPECT_EQ(services.urlLauncher.launched.first(), QUrl::fromLocalFile(c.opened ? path : folder())) << c.name;
        EXPECT_EQ(toastText(), QString()) << c.name;
        const auto sent = cloud.attachmentFiles->requestsTo(QStringLiteral("/files/ev-1"));
        ASSERT_EQ(sent.size(), 1) << c.name;
        EXPECT_TRUE(sent.first().header("Authorization").isEmpty()) << c.name;
        EXPECT_TRUE(sent.first().header("X-Authorization").isEmpty()) << c.name;
        // The next round creates another page in the same window; deleting this one takes it out
        // of the layout and sets the fixture's QPointer to null.
        delete page;
    }
}

TEST_F(EventsCard, ASecondDownloadWhileOneRunsDoesNothingAndTheFileIsReplaced)
{
    openWith(Json::array({attached("ev-1", "report.pdf", "NEW")}));
    ASSERT_TRUE(QDir().mkpath(folder()));
    // The old content has 14 bytes and the new one 3, so overwriting without truncating would
    // leave a tail behind and fail the comparison at the end.
    QFile old(QDir(folder()).filePath(QStringLiteral("report.pdf")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("OLD-AND-LONGER");
    old.close();
    // Comes after openWith(), which sets the host up with its normal answer; the held response
    // keeps the download running until releaseHeld().
    cloud.attachmentFiles->route("GET", QStringLiteral("/files/ev-1"), support::FakeResponse::text("NEW").held());

    QToolButton* button = card().downloadButton(QStringLiteral("ev-1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Download"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Waits until the first request has reached the host, so the second click surely falls into a
    // running download.
    ASSERT_TRUE(support::waitUntil([&] { return cloud.attachmentFiles->heldCount() == 1; }));
    EXPECT_TRUE(card().isDownloading(QStringLiteral("ev-1")));
    QTest::mouseClick(button, Qt::LeftButton);
    // Gives a second download the chance to start before the calls are counted; without this the
    // count could be one just because nothing had run yet.
    support::processEvents();
    EXPECT_EQ(cloud.zivCalls(QStringLiteral("QevWorkorder__getAttachmentDownloadUrl")).size(), 1);
    cloud.attachmentFiles->releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return !services.urlLauncher.launched.isEmpty(); }));
    EXPECT_FALSE(card().isDownloading(QStringLiteral("ev-1")));
    // This QFile was closed above, so opening it again resolves the path anew and reads the
    // replacement.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("NEW"));
    // Hidden files are listed too, so a temporary file left beside the report would be noticed.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.pdf")});
}

TEST_F(EventsCard, AFailedDownloadIsLoggedWithoutTheSignatureAndToasted)
{
    openWith(Json::array({attached("ev-1", "report.pdf")}));
    // Replaces the host's answer after the page has loaded: the platform still hands out an
    // address, and the failure happens at the transfer.
    cloud.attachmentFiles->route("GET", QStringLiteral("/files/ev-1"), support::FakeResponse::text("gone", 500));
    download("ev-1");
    EXPECT_EQ(toastText(), QStringLiteral("Failed to download attachment"));
    EXPECT_TRUE(logs.contains(QStringLiteral("下载工单附件失败: ")));
    // The file's address carries its signature in the query, and the error text quoted in the log
    // may contain that address.
    EXPECT_FALSE(logs.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(services.urlLauncher.launched.isEmpty());
    // A failed transfer must leave nothing in the folder, neither a partial report.pdf nor a
    // hidden temporary file.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The helper on its own: "?sig=abc" goes, while the address before it and the " - 500" after
    // it stay, so the log remains useful.
    EXPECT_EQ(client::withoutUrlQueries(QStringLiteral("Error transferring http://127.0.0.1:9/files/e?sig=abc - 500")),
              QStringLiteral("Error transferring http://127.0.0.1:9/files/e - 500"));
}

class Comments : public EventsCard {
protected:
    // Starts without events, so after a comment is sent the card's single panel can only be that
    // comment.
    void SetUp() override
    {
        openWith(Json::array());
        actions = page->actionsCard();
    }

    // A picked file of `bytes`.
    void pick(const char* name, const QByteArray& bytes)
    {
        // The documents folder need not exist yet. A failing ASSERT in here leaves just this
        // helper; the test itself goes on.
        ASSERT_TRUE(QDir().mkpath(services.roots().documents));
        const QString path = QDir(services.roots().documents).filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before picking, so the bytes are on disk and not in the QFile's buffer when
        // pickAttachment() reads them.
        file.close();
        dialogs.pickedAnswer = client::PickedFile{QString::fromLatin1(name), path, bytes.size()};
        support::await(actions->pickAttachment());
    }

    // Owned by the page and set in SetUp(); it must not be used once the page is deleted.
    client::WorkorderActionsCard* actions = nullptr;
};

TEST_F(Comments, NothingToSendWarns)
{
    // Spaces and a line break trim to nothing, and no file is picked, so both sources of content
    // are empty.
    actions->commentField()->setPlainText(QStringLiteral("   \n "));
    support::await(actions->submit());
    EXPECT_EQ(toastText(), QStringLiteral("Enter a comment or select an attachment"));
    EXPECT_TRUE(cloud.zivCalls(kComment).isEmpty());
}

TEST_F(Comments, BlanksWithAnAttachmentSendTheAttachmentOnly)
{
    EXPECT_TRUE(actions->clearButton()->isHidden());
    pick("photo.png", "PNG");
    EXPECT_TRUE(actions->attachmentButton()->property("filled").toBool());
    EXPECT_FALSE(actions->clearButton()->isHidden());
    // Blank text next to an attachment counts as no comment and must not block sending.
    actions->commentField()->setPlainText(QStringLiteral("  "));
    support::await(actions->submit());
    const auto calls = cloud.zivCalls(kComment);
    ASSERT_EQ(calls.size(), 1);
    const Json data = calls.first()["data"];
    // The key is left out altogether, not sent as an empty string.
    EXPECT_FALSE(data.contains("comment"));
    EXPECT_EQ(data["attachment"]["fileName"], "photo.png");
    // "PNG" is three bytes, which give four base64 characters and no padding.
    EXPECT_EQ(data["attachment"]["contentBase64"], "UE5H");
    EXPECT_FALSE(actions->attachment());
    // The new comment is listed after the reload, its attachment downloadable.
    ASSERT_TRUE(support::waitUntil([&] { return card().panels().size() == 1; }));
    EXPECT_EQ(card().panels().first().attachmentName, QStringLiteral("photo.png"));
}

TEST_F(Comments, AFailureKeepsTextAndAttachmentASuccessClearsBoth)
{
    pick("notes.txt", "hello");
    actions->commentField()->setPlainText(QStringLiteral("  Bolts checked "));
    // Holding the refusal keeps the call in flight, so the submitting state and the disabled
    // button can be observed before the failure arrives.
    cloud.serveZiv(kComment, support::FakeCloud::zivRefusal(500, QStringLiteral("boom")).held());
    QTest::mouseClick(actions->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([&] { return cloud.http().heldCount() == 1; }));
    EXPECT_TRUE(actions->isSubmitting());
    EXPECT_FALSE(actions->sendButton()->isEnabled());
    cloud.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return !actions->isSubmitting(); }));
    EXPECT_EQ(toastText(), QStringLiteral("failed"));
    // The field keeps the blanks exactly as typed; trimming applies to what is sent, as the "Bolts
    // checked" further down shows.
    EXPECT_EQ(actions->commentField()->toPlainText(), QStringLiteral("  Bolts checked "));
    EXPECT_TRUE(actions->attachment());
    EXPECT_TRUE(actions->sendButton()->isEnabled());

    // Serving the work order afresh replaces the refusal, so the draft that was kept can now be
    // sent without typing or picking again.
    Json r = record();
    r["events"] = Json::array();
    support::fake_cloud::serveWorkorders(cloud, Json::array({r}), Json::array());
    support::await(actions->submit());
    // last(), because the refused attempt was recorded as a call as well.
    EXPECT_EQ(cloud.zivCalls(kComment).last()["data"]["comment"], "Bolts checked");
    EXPECT_EQ(actions->commentField()->toPlainText(), QString());
    EXPECT_FALSE(actions->attachment());
    EXPECT_EQ(card().panels().size(), 1);
    EXPECT_EQ(card().panels().first().commentText, QStringLiteral("Bolts checked"));

    // The success has already emptied the selection, so a file is picked again to show that the
    // clear button drops it without sending.
    pick("notes.txt", "again");
    QTest::mouseClick(actions->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(actions->attachment());
}

}  // namespace
}  // namespace workorder_test
