// The alarm contacts page over a FakeCloud, pushed on a router as the alarm center
// opens it: the read, the search, each change written at once as the whole list, and
// what keeps stored contacts safe (no change before a good read, saves one at a time).

#include "project_pages/pages_fixture.h"

#include "base/async.h"
#include "services/project/alarm_contact_store.h"
#include "support/router_window.h"
#include "ui/components/app_bar.h"
#include "ui/pages/alarm/alarm_contacts_page.h"
#include "view_models/alarm/alarm_card_view.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using client::AlarmConfigurePage;
using client::Json;
using support::FakeCloud;
using support::RecordedRequest;

// The three contacts differ where the page has to choose. Ann has every field, Bob has neither id,
// email, time nor severities, and Cat has an id but no phone. They are in the form toJson writes,
// so an untouched contact can be compared with what the page sends.
constexpr const char* kAnn = R"({"createdTime":1767000000000,"name":"Ann Lee","phone":"+1 555 0101",)"
                             R"("email":"ann@x.org","enabled":true,"alarmSeverities":["CRITICAL","MAJOR"],"id":"c1"})";
constexpr const char* kBob =
    R"({"createdTime":null,"name":"Bob","phone":"2","email":null,"enabled":null,"alarmSeverities":null,"id":null})";
constexpr const char* kCat = R"({"createdTime":null,"name":"Cat","phone":null,"email":"cat@y.org","enabled":true,)"
                             R"("alarmSeverities":null,"id":"c3"})";

std::string listOf(std::initializer_list<std::string> contacts)
{
    // Joins JSON objects into an array. The text is longer than one character only once a contact
    // follows the bracket, so the first gets no comma: a and b give [a, then [a,b, then [a,b]. No
    // contacts give [].
    std::string out = "[";
    for (const std::string& contact : contacts)
        out += (out.size() > 1 ? "," : "") + contact;
    return out + "]";
}

class Contacts : public project_pages_test::PagesFixture {
protected:
    // Dialogs and screens are replaced before any page is opened, so editors and confirmations are
    // answered from the fixture's queues and flags.
    Contacts() : projectId(project(1, QStringLiteral("North Works")))
    {
        client::installDialogs(&routed.window, &dialogs);
        shell::installScreens(&routed.window, &screens);
    }

    // Takes the page down while the clock, the cloud and the router it uses still exist. The pop
    // needs its transition to run out, and deferred deletes are delivered by hand because no event
    // loop is running here. A page that a test has already closed is null and is skipped.
    ~Contacts() override
    {
        if (page && routed.router->depth() > 1)
            routed.router->popPage(page);
        services.clock.advance(shell::Router::kTransitionMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Has to be called before open(), since the page reads the list when it opens.
    void stored(const std::string& list) { attribute(projectId, client::kAlarmContactsKey, Json::parse(list)); }
    void standardContacts() { stored(listOf({kAnn, kBob, kCat})); }

    // Pushes the page, moves the fake clock past the transition and waits for the read to end. A
    // failed read ends too, so the tests of an unknown list use this as well. It returns a value,
    // so it can only use EXPECT; ASSERT needs a void function.
    AlarmConfigurePage& open()
    {
        page = new AlarmConfigurePage(*services, client::ProjectInfo{cloud::AssetId(projectId), QStringLiteral("North")});
        client::launch(push(page), QStringLiteral("push"));
        services.clock.advance(shell::Router::kTransitionMs);
        EXPECT_TRUE(support::waitUntil([this] { return !page->isReading(); }));
        return *page;
    }

    // Drops the result of the push, so that it fits launch, which the fixture does not wait for.
    QCoro::Task<> push(QWidget* pushed) { (void)co_await routed.router->pushPage(pushed); }

    // The editor answers with `contact` (its JSON form), once each, in order.
    void editorGives(std::initializer_list<const char*> contacts)
    {
        // An empty text stands for an editor closed without a contact.
        for (const char* contact : contacts)
            dialogs.sheetAnswers.append(QString::fromUtf8(contact));
    }

    // Fetches the cards anew at each call, so the index counts in the list as it is shown now,
    // after any search or change. The button is found by its object name.
    void click(int card, const char* button)
    {
        const auto cards = page->contactCards();
        ASSERT_LT(card, cards.size());
        auto* push = cards[card]->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(push);
        QTest::mouseClick(push, Qt::LeftButton);
        support::processEvents();
    }

    void add()
    {
        // Does nothing on a disabled button, which the tests of an unknown list rely on.
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        support::processEvents();
    }

    [[nodiscard]] QString writePath() const
    {
        return QStringLiteral("/api/plugins/telemetry/ASSET/%1/attributes/SERVER_SCOPE").arg(projectId);
    }

    // The POSTs in the order they were sent. Refused requests and those still held by the fake
    // count as well.
    [[nodiscard]] QList<RecordedRequest> writes() const
    {
        QList<RecordedRequest> posts;
        for (const auto& request : cloud.http().requestsTo(writePath())) {
            if (request.method == "POST")
                posts.append(request);
        }
        return posts;
    }

    // Waits for exactly this many POSTs and for the page to finish saving. It does not say that
    // they succeeded: a refused save passes too. A page that has been deleted counts as finished.
    bool saved(qsizetype count)
    {
        return support::waitUntil([this, count] { return writes().size() == count && (!page || !page->isSaving()); });
    }

    [[nodiscard]] QString shownToast() const
    {
        const client::Toast* toast = client::shownToast(&routed.window);
        return toast ? toast->text() : QString();
    }

    // Empty labels are left out, so a field the contact lacks does not appear in the list at all.
    [[nodiscard]] static QStringList textsOf(QWidget* card)
    {
        QStringList texts;
        for (auto* label : card->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        return texts;
    }

    // Relies on the name being the first label with text on a card, as in "Alarm contact: Bob".
    [[nodiscard]] QStringList shownNames() const
    {
        QStringList names;
        for (QWidget* card : page->contactCards())
            names << textsOf(card).first();
        return names;
    }

    // The next read of the contacts gets `reply`.
    void failRead(support::FakeResponse reply)
    {
        // Only one read is failed, so a retry reaches the stored value.
        cloud.failNext("GET", QStringLiteral("/api/plugins/telemetry/ASSET/%1/values/attributes").arg(projectId),
                       std::move(reply));
    }

    QString projectId;
    // Shares the services' fake clock, so advancing that clock is what finishes page transitions.
    support::RouterWindow routed{services.clock, QSize(900, 700)};
    // Turns null by itself when the page is deleted, which the destructor, saved() and the closing
    // test depend on.
    QPointer<AlarmConfigurePage> page;
};

TEST_F(Contacts, ReadsTheStoredListAndShowsACardForEach)
{
    standardContacts();
    open();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Alarm Notification Config"));
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("Search"));
    EXPECT_EQ(page->addButton()->text(), QStringLiteral("Add"));
    EXPECT_TRUE(page->addButton()->isEnabled());
    EXPECT_FALSE(page->loadErrorLabel()->isVisibleTo(page));
    EXPECT_FALSE(page->retryButton()->isVisibleTo(page));
    ASSERT_EQ(page->contactCards().size(), 3);
    // Formatted by the page's own function, so the expected text holds in whatever way times are
    // shown.
    const QString created = client::formatAlarmTime(1767000000000);
    EXPECT_EQ(textsOf(page->contactCards()[0]),
              (QStringList{QStringLiteral("Alarm contact: Ann Lee"), QStringLiteral("+1 555 0101"),
                           QStringLiteral("ann@x.org"), QStringLiteral("Alarm severity: Critical/Major"),
                           QStringLiteral("Created: ") + created}));
    // Bob's missing email leaves no line, while missing severities and a missing time are shown as
    // a dash.
    EXPECT_EQ(textsOf(page->contactCards()[1]),
              (QStringList{QStringLiteral("Alarm contact: Bob"), QStringLiteral("2"), QStringLiteral("Alarm severity: -"),
                           QStringLiteral("Created: -")}));
    // Reading alone must not send the list back.
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(Contacts, ALongAddressIsCutToItsWidth)
{
    const QString address = QStringLiteral("alarm-notifications-for-the-night-shift@harbour-tunnel-operations.example.org");
    stored(std::string(R"([{"name":"Eve","email":")") + address.toStdString() + R"("}])");
    open();
    ASSERT_EQ(page->contactCards().size(), 1);
    const auto labels = page->contactCards()[0]->findChildren<QLabel*>();
    // The shortened text cannot be searched for, so the label is found by its tooltip, which holds
    // the full address.
    const auto cut = std::find_if(labels.begin(), labels.end(), [&](QLabel* label) { return label->toolTip() == address; });
    ASSERT_NE(cut, labels.end());
    // U+2026 is the single ellipsis character.
    EXPECT_TRUE((*cut)->text().endsWith(QChar(0x2026))) << (*cut)->text().toStdString();
    // The limit is on the widget around the label, so a long address cannot push the card wider.
    EXPECT_LE((*cut)->parentWidget()->sizeHint().width(), 260);
}

struct SearchRow {
    const char* name;
    const char* text;
    QStringList shown;
};

class Search : public Contacts, public testing::WithParamInterface<SearchRow> {};

// Neither the clock nor the event loop is moved between typing and checking, so the filter has to
// act within setText itself.
TEST_P(Search, MatchesNamePhoneOrEmailAtOnce)
{
    standardContacts();
    open();
    page->searchField()->setText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(shownNames(), GetParam().shown);
}

// Blanks around the text are dropped and case is ignored: "  ANN " finds Ann Lee. Blanks alone
// filter nothing. "b" finds only Bob, since none of the searched fields of the others holds that
// letter, and his missing email must do no harm.
INSTANTIATE_TEST_SUITE_P(
    Contacts, Search,
    testing::Values(
        SearchRow{"empty", "", {"Alarm contact: Ann Lee", "Alarm contact: Bob", "Alarm contact: Cat"}},
        SearchRow{"blanks", "   ", {"Alarm contact: Ann Lee", "Alarm contact: Bob", "Alarm contact: Cat"}},
        SearchRow{"capitalsWithBlanks", "  ANN ", {"Alarm contact: Ann Lee"}},
        SearchRow{"insideThePhone", "0101", {"Alarm contact: Ann Lee"}},
        SearchRow{"insideTheEmail", "Y.ORG", {"Alarm contact: Cat"}},
        SearchRow{"nameOnly", "b", {"Alarm contact: Bob"}}, SearchRow{"nothing", "zzz", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChangeRow {
    const char* name;
    // Takes the base fixture because Changes is declared further down. The rows cast it back,
    // which is valid as the test passes itself and is a Changes.
    std::function<void(Contacts&)> act;
    std::string written;  // the one POST's contact list; empty: no POST
    const char* toast;
};

// The helpers are public because the rows' lambdas call them from outside the class.
class Changes : public Contacts, public testing::WithParamInterface<ChangeRow> {
public:
    void editWith(int card, const char* contact)
    {
        editorGives({contact});
        click(card, "contactEdit");
    }
    void deleteCard(int card, bool yes)
    {
        dialogs.confirmAnswer = yes;
        click(card, "contactDelete");
    }
    void addWith(const char* contact)
    {
        editorGives({contact});
        add();
    }
};

constexpr const char* kDan = R"({"createdTime":9,"name":"Dan","phone":"4","email":"","enabled":true,)"
                             R"("alarmSeverities":["WARNING"],"id":"1700000000000000"})";
// Dan as the page saves him: a short id in place of the editor's.
constexpr const char* kDanSaved = R"({"createdTime":9,"name":"Dan","phone":"4","email":"","enabled":true,)"
                                  R"("alarmSeverities":["WARNING"],"id":"SHORT-ID"})";
// Carries Cat's id, so the page finds her by it.
constexpr const char* kCathy = R"({"createdTime":null,"name":"Cathy","phone":"","email":"cat@y.org","enabled":true,)"
                               R"("alarmSeverities":null,"id":"c3"})";
// An id that no stored contact has, for the edit of Bob, who has none.
constexpr const char* kBobby = R"({"createdTime":5,"name":"Bobby","phone":"2","email":"","enabled":true,)"
                               R"("alarmSeverities":null,"id":"1700000000000001"})";
// Carries Ann's id, and is returned below from an edit opened on Cat's card.
constexpr const char* kAnnAgain = R"({"createdTime":null,"name":"Ann again","phone":"7","email":"","enabled":true,)"
                                  R"("alarmSeverities":null,"id":"c1"})";

TEST_P(Changes, WriteTheWholeListOnce)
{
    standardContacts();
    open();
    GetParam().act(*this);
    if (GetParam().written.empty()) {
        // Gives an unwanted write the chance to go out before its absence is checked.
        support::processEvents();
        EXPECT_TRUE(writes().isEmpty());
        EXPECT_EQ(page->contactCards().size(), 3);
        return;
    }
    ASSERT_TRUE(saved(1));
    // Read only after saved(1), as the request list may still be empty right after the click.
    Json sent = writes()[0].json();
    // The short id has a random part: its form is checked, then it stands for itself.
    for (Json& contact : sent["externalAlarmContacts"]) {
        // Bob's id is null, so the type is checked before the value is taken as a string.
        const std::string id = contact.value("id", Json()).is_string() ? contact["id"].get<std::string>() : "";
        // The prefix picks out ids made by the page; none of the contacts set up here has one that
        // starts so.
        if (id.rfind("id-", 0) == 0) {
            // At least 15 characters: 3 for the prefix, 8 and 4 for what follows it.
            EXPECT_GE(id.size(), 3u + 8u + 4u) << id;
            contact["id"] = "SHORT-ID";
        }
    }
    Json expected = Json::object();
    expected[client::kAlarmContactsKey] = Json::parse(GetParam().written);
    // The whole body is compared, so a further key beside the contact list would fail as well.
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(shownToast(), QString::fromUtf8(GetParam().toast));
    // The cards follow the written list: four after adding, two after deleting.
    EXPECT_EQ(page->contactCards().size(), static_cast<qsizetype>(expected[client::kAlarmContactsKey].size()));
}

// An edit replaces the first contact with the returned id, wherever the editor was opened: opened
// on Cat and answered with c1, it changes Ann and leaves Cat alone. With no such id, as for Bob,
// the contact that was tapped is replaced in its place. An added contact goes to the front with a
// new id. Where the written list is empty, the row expects no request at all.
INSTANTIATE_TEST_SUITE_P(
    Contacts, Changes,
    testing::Values(
        ChangeRow{"addGoesFirstWithAShortId", [](Contacts& f) { static_cast<Changes&>(f).addWith(kDan); },
                  listOf({kDanSaved, kAnn, kBob, kCat}), "Saved successfully"},
        ChangeRow{"editByItsId", [](Contacts& f) { static_cast<Changes&>(f).editWith(2, kCathy); },
                  listOf({kAnn, kBob, kCathy}), "Saved successfully"},
        ChangeRow{"editWithoutAMatchingIdByTheObject", [](Contacts& f) { static_cast<Changes&>(f).editWith(1, kBobby); },
                  listOf({kAnn, kBobby, kCat}), "Saved successfully"},
        ChangeRow{"editTakesTheFirstOfTheReturnedId",
                  [](Contacts& f) { static_cast<Changes&>(f).editWith(2, kAnnAgain); },
                  listOf({kAnnAgain, kBob, kCat}), "Saved successfully"},
        ChangeRow{"editorClosedWithoutAContact", [](Contacts& f) { static_cast<Changes&>(f).editWith(0, ""); }, "",
                  ""},
        ChangeRow{"delete", [](Contacts& f) { static_cast<Changes&>(f).deleteCard(1, true); }, listOf({kAnn, kCat}),
                  "Deleted successfully"},
        ChangeRow{"deleteCancelled", [](Contacts& f) { static_cast<Changes&>(f).deleteCard(1, false); }, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, DeleteAsksWithTheContactsName)
{
    // The second contact has no name, and the question then shows a dash.
    stored(listOf({kAnn, R"({"phone":"9"})"}));
    open();
    // With both questions declined nothing is removed, so card 1 is still the second contact at
    // the next click.
    dialogs.confirmAnswer = false;
    click(0, "contactDelete");
    click(1, "contactDelete");
    ASSERT_EQ(dialogs.confirms.size(), 2);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Delete this contact?"));
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("This action cannot be undone. Delete \"Ann Lee\"?"));
    EXPECT_TRUE(dialogs.confirms[0].danger);
    EXPECT_EQ(dialogs.confirms[1].message, QStringLiteral("This action cannot be undone. Delete \"-\"?"));
}

struct RefusedRow {
    const char* name;
    bool deleting;
    // The two texts differ in their first letter, so add and delete cannot share one.
    const char* toast;
};

class RefusedSaves : public Contacts, public testing::WithParamInterface<RefusedRow> {};

TEST_P(RefusedSaves, KeepTheListAndSaySo)
{
    standardContacts();
    open();
    // Set after open(), and for the next POST only.
    cloud.failNext("POST", writePath(), FakeCloud::plainTextBadRequest("Invalid request body"));
    if (GetParam().deleting) {
        dialogs.confirmAnswer = true;
        click(0, "contactDelete");
    } else {
        editorGives({kDan});
        add();
    }
    // Waits for the refused request to be dealt with; the count includes it.
    ASSERT_TRUE(saved(1));
    EXPECT_EQ(shownToast(), QString::fromUtf8(GetParam().toast));
    EXPECT_EQ(page->contactCards().size(), 3);
    // Checks the page's own list besides the cards, because the next save would be built from it.
    EXPECT_EQ(client::AlarmContactsList::contactsOf(page->contacts().items()).size(), 3);
    EXPECT_TRUE(logs.contains(QStringLiteral("解析 externalAlarmContacts 失败: ")));
}

INSTANTIATE_TEST_SUITE_P(Contacts, RefusedSaves,
                         testing::Values(RefusedRow{"add", false, "Failed"}, RefusedRow{"delete", true, "failed"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnknownRow {
    const char* name;
    // Either the request itself fails, or it succeeds with a value that is not a contact list.
    // Each has its own message, and both block changes.
    bool failRead;  // else the stored value cannot be read
    const char* shown;
};

class UnknownList : public Contacts, public testing::WithParamInterface<UnknownRow> {};

TEST_P(UnknownList, CannotBeChangedUntilARetryReadsIt)
{
    if (GetParam().failRead)
        failRead(FakeCloud::errorReply(500, 2, QStringLiteral("boom")));
    else
        attribute(projectId, client::kAlarmContactsKey, "not json");
    // Returns once reading is over, although no list came of it.
    open();
    EXPECT_TRUE(page->loadErrorLabel()->isVisibleTo(page));
    EXPECT_EQ(page->loadErrorLabel()->text(), QString::fromUtf8(GetParam().shown));
    EXPECT_TRUE(page->retryButton()->isVisibleTo(page));
    EXPECT_EQ(page->retryButton()->text(), QStringLiteral("Retry"));
    EXPECT_FALSE(page->addButton()->isEnabled());
    // Queued so that an editor opened by mistake would return a contact and lead to a write that
    // the checks below notice.
    editorGives({kDan});
    add();
    (void)support::await(page->handleAddContactTap());
    (void)support::await(page->handleEditContactTap(1));
    (void)support::await(page->handleDeleteContactTap(1));
    support::processEvents();
    EXPECT_TRUE(dialogs.sheets.isEmpty()) << "no editor opened";
    EXPECT_TRUE(writes().isEmpty()) << "nothing replaced the stored contacts";

    // Puts a readable list in place; the retry then has to bring back the cards and the buttons
    // without opening the page again.
    standardContacts();
    QTest::mouseClick(page->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([this] { return page->contactCards().size() == 3; }));
    EXPECT_FALSE(page->loadErrorLabel()->isVisibleTo(page));
    EXPECT_FALSE(page->retryButton()->isVisibleTo(page));
    EXPECT_TRUE(page->addButton()->isEnabled());
    EXPECT_TRUE(page->contactCards()[0]->findChild<QPushButton*>(QStringLiteral("contactEdit"))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, UnknownList,
    testing::Values(UnknownRow{"failedRead", true, "Failed to load contacts. Check the network and try again."},
                    UnknownRow{"unreadableValue", false, "Stored contacts cannot be read and are left unchanged."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, TwoOverlappingEditsBothSurvive)
{
    standardContacts();
    open();
    // Shared, so that the count stays one and the same however often the predicate is copied.
    auto posts = std::make_shared<int>(0);
    // The method is tested first, so only POSTs are counted. The first is held and later ones
    // pass.
    cloud.holdWhen(writePath(), [posts](const RecordedRequest& request) { return request.method == "POST" && ++*posts == 1; });
    editorGives({kAnnAgain, kCathy});
    click(0, "contactEdit");
    // The second edit must start while the first save is under way, or the two would not overlap.
    ASSERT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    click(2, "contactEdit");
    support::processEvents();
    EXPECT_EQ(writes().size(), 1) << "the second waits for the first";
    cloud.http().releaseHeld();
    ASSERT_TRUE(saved(2));
    const Json expected = Json::parse(listOf({kAnnAgain, kBob, kCathy}));
    // The second list holds both edits. Had it been built from the contacts as they stood before
    // the first save, Ann Lee would have come back.
    EXPECT_EQ(writes()[1].json()[client::kAlarmContactsKey], expected);
    EXPECT_EQ((*cloud.attribute(QStringLiteral("ASSET"), projectId, QStringLiteral("SERVER_SCOPE"),
                                QString::fromLatin1(client::kAlarmContactsKey)))["value"],
              expected);
    EXPECT_EQ(shownNames(), (QStringList{"Alarm contact: Ann again", "Alarm contact: Bob", "Alarm contact: Cathy"}));
}

TEST_F(Contacts, ClosedWhileSavingTheSaveStillLandsAndNothingIsShown)
{
    standardContacts();
    open();
    // Holds the save so that the page can be closed in the middle of it.
    cloud.holdWhen(writePath(), [](const RecordedRequest& request) { return request.method == "POST"; });
    editorGives({kDan});
    add();
    ASSERT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    routed.router->popPage(page);
    services.clock.advance(shell::Router::kTransitionMs);
    // Popping only schedules the deletion; this carries it out, and the check below makes sure
    // that the page is really gone before the reply arrives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(page);
    cloud.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([this] {
        const auto value = cloud.attribute(QStringLiteral("ASSET"), projectId, QStringLiteral("SERVER_SCOPE"),
                                           QString::fromLatin1(client::kAlarmContactsKey));
        // Three stored contacts and Dan make four.
        return value && (*value)["value"].size() == 4;
    }));
    // Lets any late work of the save run first, so that a toast it raised would be seen.
    support::processEvents();
    EXPECT_EQ(shownToast(), QString());
}

}  // namespace
