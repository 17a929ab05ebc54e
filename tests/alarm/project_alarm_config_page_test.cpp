// The project alarm configuration page over a FakeCloud, pushed on a router as the
// project list opens it: what it loads, what one Save writes, and how a failed or
// unreadable contact load keeps the stored contacts safe.

#include "project_pages/pages_fixture.h"

#include "base/async.h"
#include "services/project/alarm_contact_store.h"
#include "support/router_window.h"
#include "ui/components/app_bar.h"
#include "ui/components/elided_label.h"
#include "ui/pages/alarm/project_alarm_config_page.h"
#include "ui/pages/alarm/threshold_setting.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

using client::AlarmContact;
using client::Json;
using client::ProjectAlarmConfigPage;
using support::FakeCloud;
using support::FakeResponse;
using Level = client::ThresholdSettingController::Level;

// The untidy values are deliberate input for the tests: a null phone, missing fields, and ids with
// spaces around them. Once trimmed, the second and third ids are both "c2", which the edit and
// delete rows rely on.
constexpr const char* kStoredContacts =
    R"([{"createdTime":5,"name":"Ann","phone":null,"email":"a@x","enabled":true,"alarmSeverities":["MAJOR"],)"
    R"("id":" c1 "},{"name":"Bob","phone":"2","id":"c2"},{"name":"Bob again","phone":"3","id":"c2 "}])";
// The stored contacts as the page writes them back.
constexpr const char* kAnn =
    R"({"createdTime":5,"name":"Ann","phone":"","email":"a@x","enabled":true,"alarmSeverities":["MAJOR"],"id":"c1"})";
// Fields that the stored contact lacks are written with defaults: null for `createdTime` and
// `alarmSeverities`, an empty e-mail, and `enabled` as true.
constexpr const char* kBob =
    R"({"createdTime":null,"name":"Bob","phone":"2","email":"","enabled":true,"alarmSeverities":null,"id":"c2"})";
constexpr const char* kBobAgain =
    R"({"createdTime":null,"name":"Bob again","phone":"3","email":"","enabled":true,"alarmSeverities":null,"id":"c2"})";

// Tests set up the stored attributes first, then call `open`, since the page reads them while it
// loads. After that they edit through the helpers, call `save`, and compare the requests the fake
// recorded.
class AlarmConfig : public project_pages_test::PagesFixture {
protected:
    AlarmConfig() : projectId(project(1, QStringLiteral("North Works")))
    {
        // Dialogs opened from this window are answered from `dialogs`, so a test sets
        // `confirmAnswer` or `sheetAnswer` before the click that asks.
        client::installDialogs(&routed.window, &dialogs);
        shell::installScreens(&routed.window, &screens);
    }

    // A test may end with the page still open. The page was built on the base fixture's services,
    // so it is popped here, the transition is run to its end on the fake clock, and pending
    // deferred deletes are carried out while those services still exist.
    ~AlarmConfig() override
    {
        if (page && routed.router->depth() > 1)
            routed.router->popPage(page);
        services.clock.advance(shell::Router::kTransitionMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The platform's dictionary of metrics, read as the login state reads it.
    void metricOptions(const char* options)
    {
        // The metrics dictionary is an asset of type `SysDict` with two server attributes: its
        // code, and its options as a text holding JSON. The login state is loaded again at the end
        // so that a page opened later sees the new options.
        Json asset = Json::object();
        asset["name"] = "metrics";
        asset["type"] = "SysDict";
        const Json stored = cloud.putAsset(asset);
        const QString id = client::qs(stored["id"]["id"].get<std::string>());
        cloud.setAttribute(QStringLiteral("ASSET"), id, QStringLiteral("SERVER_SCOPE"), QStringLiteral("dictCode"),
                           "monitoring-metric");
        cloud.setAttribute(QStringLiteral("ASSET"), id, QStringLiteral("SERVER_SCOPE"), QStringLiteral("dictOptions"),
                           options);
        (void)support::await(services->tbClient().loadSysDictionaries());
    }

    void standardProject()
    {
        // Five options leave two metrics, "dx" and "dy": the second "dx" is a duplicate, " dy " is
        // trimmed, "dz" is disabled and the last code is blank.
        metricOptions(R"([{"code":"dx","enabled":true},{"code":" dy ","enabled":true},{"code":"dx","enabled":true},)"
                      R"({"code":"dz","enabled":false},{"code":" ","enabled":true}])");
        // Only "dx" gets thresholds here, Alert 1 and Alarm 2, one as an integer and one as a
        // real. Rows that type into "dy" therefore start from empty fields.
        attribute(projectId, "dxAlertThreshold", 1);
        attribute(projectId, "dxAlarmThreshold", 2.0);
        attribute(projectId, client::kAlarmContactsKey, Json::parse(kStoredContacts));
    }

    // Opens the page and returns once it has finished loading. `withProject` is the contact list
    // that the project already carries; when left out, the page has only what it reads itself.
    ProjectAlarmConfigPage& open(std::optional<QList<AlarmContact>> withProject = std::nullopt)
    {
        client::ProjectInfo info{cloud::AssetId(projectId), QStringLiteral("North Works")};
        info.externalAlarmContacts = std::move(withProject);
        page = new ProjectAlarmConfigPage(*services, info);
        // The push is launched, not awaited, because it finishes only when the page is popped;
        // waiting for it here would never end.
        client::launch(push(page), QStringLiteral("push"));
        services.clock.advance(shell::Router::kTransitionMs);
        EXPECT_TRUE(support::waitUntil([this] { return !page->isLoading(); }));
        return *page;
    }

    // Resumes when the page leaves the router, then keeps the page's result in `popped` and sets
    // `closed`, which `save` reports.
    QCoro::Task<> push(QWidget* pushed)
    {
        popped = co_await routed.router->pushPage(pushed);
        closed = true;
    }

    // Clicks Save and returns whether the page has closed. A successful save may delete the page
    // during the wait, so the condition tests the pointer before asking `isSaving`. The clock is
    // then moved on so that a pop can finish its transition and `push` can resume.
    bool save()
    {
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        support::waitUntil([this] { return !page || !page->isSaving(); });
        services.clock.advance(shell::Router::kTransitionMs);
        support::processEvents();
        return closed;
    }

    // A failed ASSERT in this helper returns from the helper only; the calling test goes on with
    // the field unchanged.
    void type(const char* code, Level level, const char* text)
    {
        QLineEdit* field = page->thresholdTable()->field(QString::fromLatin1(code), level);
        ASSERT_TRUE(field);
        field->setText(QString::fromUtf8(text));
    }

    // The editor answers with `contact` (its JSON form) when the page opens it.
    void editorGives(const char* contact) { dialogs.sheetAnswer = QString::fromUtf8(contact); }

    void clickOnCard(int card, const char* button)
    {
        // The cards are fetched anew on each call, so `card` is the position after any earlier add
        // or delete.
        const auto cards = page->contactCards();
        ASSERT_LT(card, cards.size());
        QPushButton* push = cards[card]->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(push);
        QTest::mouseClick(push, Qt::LeftButton);
        support::processEvents();
    }

    // Only the POSTs that write this project's server attributes are returned, so an empty list
    // means that nothing was saved.
    [[nodiscard]] QList<support::RecordedRequest> writes() const
    {
        QList<support::RecordedRequest> posts;
        const QString path = QStringLiteral("/api/plugins/telemetry/ASSET/%1/attributes/SERVER_SCOPE").arg(projectId);
        for (const auto& request : cloud.http().requestsTo(path)) {
            if (request.method == "POST")
                posts.append(request);
        }
        return posts;
    }

    // Gives one entry per read, holding the keys that the read asked for, which tells a threshold
    // read from a contacts read on the same path.
    [[nodiscard]] QList<QStringList> attributeReads() const
    {
        QList<QStringList> reads;
        const QString path = QStringLiteral("/api/plugins/telemetry/ASSET/%1/values/attributes").arg(projectId);
        for (const auto& request : cloud.http().requestsTo(path))
            reads.append(request.query.queryItemValue(QStringLiteral("keys"), QUrl::FullyDecoded).split(QLatin1Char(',')));
        return reads;
    }

    // Reads of the contacts (`contacts`) or of the thresholds get `reply`; the other
    // reads are answered from the fake's store.
    void failReads(bool contacts, FakeResponse reply)
    {
        // Both kinds of read share one path, so the handler tells them apart by whether the
        // contacts key is among those asked for. When that matches `contacts`, the read gets
        // `reply`.
        const QString path = QStringLiteral("/api/plugins/telemetry/ASSET/%1/values/attributes").arg(projectId);
        cloud.serve("GET", path, [this, contacts, reply](const support::RecordedRequest& request) {
            const QStringList keys = request.query.queryItemValue(QStringLiteral("keys"), QUrl::FullyDecoded).split(QLatin1Char(','));
            if (keys.contains(QString::fromLatin1(client::kAlarmContactsKey)) == contacts)
                return reply;
            Json list = Json::array();
            // A key with nothing stored is left out of the list instead of being answered with a
            // null value.
            for (const QString& key : keys) {
                const auto stored = cloud.attribute(QStringLiteral("ASSET"), projectId, QStringLiteral("SERVER_SCOPE"), key);
                if (stored)
                    list.push_back(*stored);
            }
            return FakeResponse::json(list);
        });
    }

    [[nodiscard]] QString shownToast() const
    {
        const client::Toast* toast = client::shownToast(&routed.window);
        return toast ? toast->text() : QString();
    }

    QString projectId;
    support::RouterWindow routed{services.clock, QSize(900, 700)};
    // A guarded pointer: it becomes null when the page is deleted after a pop, which the waits and
    // the destructor test for.
    QPointer<ProjectAlarmConfigPage> page;
    std::optional<QVariant> popped;
    bool closed = false;
};

TEST_F(AlarmConfig, LoadsTheEnabledMetricsAndBothListsThenShowsThem)
{
    standardProject();
    // A threshold stored as the text "7.0" must be read as a number as well; the field is expected
    // to show "7".
    attribute(projectId, "dyActionThreshold", "7.0");
    open();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("North Works - Alarm Config"));
    // This has to be an ASSERT, since the next line indexes the second metric.
    ASSERT_EQ(page->allEnabledMetrics().size(), 2);
    EXPECT_EQ(page->allEnabledMetrics()[1].code, QStringLiteral("dy"));
    EXPECT_EQ(page->thresholdTable()->rowCount(), 2);
    EXPECT_EQ(page->thresholdTable()->field(QStringLiteral("dx"), Level::alert)->text(), QStringLiteral("1"));
    EXPECT_EQ(page->thresholdTable()->field(QStringLiteral("dy"), Level::action)->text(), QStringLiteral("7"));
    EXPECT_EQ(page->thresholdTable()->field(QStringLiteral("dy"), Level::action)->placeholderText(),
              QStringLiteral("mm"));
    EXPECT_FALSE(page->noMetricsLabel()->isVisibleTo(page));
    EXPECT_FALSE(page->contactsErrorLabel()->isVisibleTo(page));
    EXPECT_FALSE(page->retryContactsButton()->isVisibleTo(page));
    ASSERT_EQ(page->contactCards().size(), 3);
    EXPECT_TRUE(page->saveButton()->isEnabled());
    // The e-mail comes first on a card, then the name; severities by label.
    const auto texts = [](QWidget* card) {
        QStringList shown;
        for (auto* label : card->findChildren<QLabel*>())
            shown << label->text();
        return shown.join(QLatin1Char('|'));
    };
    // Ann has an e-mail and is headed by it, while Bob has none stored and is headed by his name.
    const auto headline = [](QWidget* card) { return card->findChild<client::ElidedLabel*>()->text(); };
    EXPECT_EQ(headline(page->contactCards()[0]), QStringLiteral("a@x"));
    EXPECT_EQ(headline(page->contactCards()[1]), QStringLiteral("Bob"));
    EXPECT_EQ(texts(page->contactCards()[0]), QStringLiteral("Alarm severity: Major"));
    EXPECT_EQ(texts(page->contactCards()[1]), QStringLiteral("Alarm severity: -"));
    // Side by side: either may reach the platform first.
    auto reads = attributeReads();
    ASSERT_EQ(reads.size(), 2) << "thresholds and contacts, once each";
    // Sorting by the number of keys makes the order fixed: the contacts read asks for one key, the
    // threshold read for the keys of two metrics.
    std::sort(reads.begin(), reads.end(), [](const QStringList& a, const QStringList& b) { return a.size() < b.size(); });
    EXPECT_EQ(reads[0], QStringList{QString::fromLatin1(client::kAlarmContactsKey)});
    EXPECT_EQ(reads[1], page->thresholds().attributeKeys());
}

// `edit` is a plain function pointer, so the lambdas in the rows can't capture anything and reach
// the test only through their argument.
struct SaveRow {
    const char* name;
    void (*edit)(AlarmConfig&);
    const char* written;  // the one POST body, or nullptr
    const char* toast;
};

// `SaveRow` is declared before this class, so its edits take an `AlarmConfig` and cast it back to
// `SaveCases` to reach these public forwards.
class SaveCases : public AlarmConfig, public testing::WithParamInterface<SaveRow> {
public:
    // For the rows' edits, which cannot reach the fixture's protected helpers.
    void typeIn(const char* code, Level level, const char* text) { type(code, level, text); }
    void answerEditor(const char* contact) { editorGives(contact); }
    void click(int card, const char* button) { clickOnCard(card, button); }
    void confirmDeletes(bool yes) { dialogs.confirmAnswer = yes; }
    void add()
    {
        QTest::mouseClick(page->addContactButton(), Qt::LeftButton);
        support::processEvents();
    }
};

TEST_P(SaveCases, WriteOnceOrSayWhy)
{
    standardProject();
    open();
    // The cast back inside `ROW_EDIT` is valid because the object passed here is always a
    // `SaveCases`.
    GetParam().edit(static_cast<AlarmConfig&>(*this));
    const bool left = save();
    EXPECT_EQ(shownToast(), QString::fromUtf8(GetParam().toast));
    const auto sent = writes();
    // A row without a body expects both that nothing was sent and that the page is still open,
    // with the toast giving the reason.
    if (!GetParam().written) {
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_FALSE(left) << "the page stays";
        return;
    }
    ASSERT_EQ(sent.size(), 1);
    // The body is compared byte for byte, so the order of keys and the form of numbers count: 5.0
    // and 5 would differ.
    EXPECT_EQ(sent.first().body, QByteArray(GetParam().written));
    EXPECT_TRUE(left);
    ASSERT_TRUE(popped);
    // The page hands `true` back to whoever pushed it, the sign that something was saved.
    EXPECT_EQ(*popped, QVariant(true));
}

// The body is a single macro argument, so statements are separated by semicolons; a comma outside
// parentheses would split it into two arguments.
#define ROW_EDIT(body) [](AlarmConfig& base) { auto& f = static_cast<SaveCases&>(base); body; }

// The rows keep only `c_str()` pointers into these strings, so the strings must live at namespace
// scope and outlast the tests. The name has spaces around it here and none in the saved form.
const std::string kAdded = R"({"createdTime":9,"name":" Dan ","phone":"","email":"d@x","enabled":true,)"
                           R"("alarmSeverities":["WARNING"],"id":"1700000000000000"})";
const std::string kAddedSaved = R"({"createdTime":9,"name":"Dan","phone":"","email":"d@x","enabled":true,)"
                                R"("alarmSeverities":["WARNING"],"id":"1700000000000000"})";
// The new contact stands ahead of the three stored ones, which keep their order.
const std::string kAddWritten = std::string(R"({"externalAlarmContacts":[)") + kAddedSaved + "," + kAnn + "," + kBob +
                                "," + kBobAgain + "]}";
// The edit is made on card 2, "Bob again", but the answer's id trims to "c2" and the first contact
// with that id is Bob at index 1. Bob becomes Carl and "Bob again" stays.
const std::string kEditWritten = std::string(R"({"externalAlarmContacts":[)") + kAnn +
                                 R"(,{"createdTime":null,"name":"Carl","phone":"4","email":"","enabled":true,)"
                                 R"("alarmSeverities":null,"id":"c2"},)" +
                                 kBobAgain + "]}";
// Deleting card 1 removes both contacts whose trimmed id is "c2", so only Ann is left. The changed
// threshold and the contacts go out in one body, thresholds first.
const std::string kBothWritten = std::string(R"({"dyActionThreshold":9.0,"externalAlarmContacts":[)") + kAnn + "]}";

// Changes are judged by value: "1.0" equals the stored 1 and writes nothing, while " 5 " is
// trimmed and sent as 5.0. A cleared field is written as an empty text. Validation covers the
// whole save: Alert 3 against the stored Alarm 2 breaks the order, so the contact added in the
// same row isn't written either.
INSTANTIATE_TEST_SUITE_P(
    AlarmConfig, SaveCases,
    testing::Values(
        SaveRow{"nothingChanged", ROW_EDIT((void)f), nullptr, "No changes detected"},
        SaveRow{"sameNumberOtherForm", ROW_EDIT(f.typeIn("dx", Level::alert, "1.0")), nullptr, "No changes detected"},
        SaveRow{"oneThresholdAsAReal", ROW_EDIT(f.typeIn("dy", Level::alert, " 5 ")), R"({"dyAlertThreshold":5.0})",
                "Saved successfully"},
        SaveRow{"clearedThreshold", ROW_EDIT(f.typeIn("dx", Level::alarm, "")), R"({"dxAlarmThreshold":""})",
                "Saved successfully"},
        SaveRow{"invalidBlocksContactChanges", ROW_EDIT(f.answerEditor(kAdded.c_str()); f.add();
                                                        f.typeIn("dx", Level::alert, "3")),
                nullptr, "dx thresholds must satisfy Alert < Alarm < Critical"},
        SaveRow{"notANumber", ROW_EDIT(f.typeIn("dy", Level::action, "abc")), nullptr,
                "dy threshold must be a number"},
        SaveRow{"addedContactGoesFirst", ROW_EDIT(f.answerEditor(kAdded.c_str()); f.add()), kAddWritten.c_str(),
                "Saved successfully"},
        SaveRow{"editorClosedWithoutAContact", ROW_EDIT(f.answerEditor(""); f.add(); f.click(0, "contactEdit")),
                nullptr, "No changes detected"},
        SaveRow{"editedUnchangedIsNoChange", ROW_EDIT(f.answerEditor(kAnn); f.click(0, "contactEdit")), nullptr,
                "No changes detected"},
        SaveRow{"editReplacesTheFirstOfItsTrimmedId",
                ROW_EDIT(f.answerEditor(R"({"name":"Carl","phone":"4","id":" c2"})"); f.click(2, "contactEdit")),
                kEditWritten.c_str(), "Saved successfully"},
        SaveRow{"deleteCancelled", ROW_EDIT(f.confirmDeletes(false); f.click(1, "contactDelete")), nullptr,
                "No changes detected"},
        SaveRow{"thresholdThenContactsAfterDeletingEveryTrimmedId",
                ROW_EDIT(f.confirmDeletes(true); f.click(1, "contactDelete"); f.typeIn("dy", Level::action, "9")),
                kBothWritten.c_str(), "Saved successfully"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef ROW_EDIT

TEST_F(AlarmConfig, DeleteAsksWithTheContactsName)
{
    standardProject();
    open();
    dialogs.confirmAnswer = false;
    clickOnCard(0, "contactDelete");
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Delete this contact?"));
    // The message uses the contact's name, although the card itself is headed by the e-mail.
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("This action cannot be undone. Delete \"Ann\"?"));
    EXPECT_TRUE(dialogs.confirms[0].danger);
    // The answer was no, so all three cards must remain.
    EXPECT_EQ(page->contactCards().size(), 3);
}

TEST_F(AlarmConfig, WithoutMetricsOnlyContactsAreReadAndWritten)
{
    // The only metric is disabled, so the page builds no threshold table at all and
    // `thresholdTable()` is null.
    metricOptions(R"([{"code":"dx","enabled":false}])");
    open();
    EXPECT_FALSE(page->thresholdTable());
    EXPECT_TRUE(page->noMetricsLabel()->isVisibleTo(page));
    EXPECT_EQ(page->noMetricsLabel()->text(), QStringLiteral("No configurable monitoring metrics"));
    // Exactly one read is expected; with no metrics there are no threshold keys to ask for.
    EXPECT_EQ(attributeReads(), QList<QStringList>{QStringList{QString::fromLatin1(client::kAlarmContactsKey)}});
    EXPECT_TRUE(page->noContactsLabel()->isVisibleTo(page));
    editorGives(R"({"name":"Dan","phone":"1","id":"7"})");
    QTest::mouseClick(page->addContactButton(), Qt::LeftButton);
    support::processEvents();
    ASSERT_TRUE(save());
    ASSERT_EQ(writes().size(), 1);
    // The editor's answer had only a name, phone and id; the other fields are filled with the same
    // defaults as for a stored contact.
    EXPECT_EQ(writes()[0].body, QByteArray(R"({"externalAlarmContacts":[{"createdTime":null,"name":"Dan","phone":"1",)"
                                           R"("email":"","enabled":true,"alarmSeverities":null,"id":"7"}]})"));
}

TEST_F(AlarmConfig, AFailedThresholdLoadIsShownAndContactsStillSave)
{
    standardProject();
    // The failing route must be in place before `open`, which starts the reads. `false` selects
    // the threshold read, so the contacts still load from the fake's store.
    failReads(false, FakeCloud::errorReply(500, 2, QStringLiteral("boom")));
    open();
    EXPECT_TRUE(logs.contains(QStringLiteral("加载项目阈值设置失败: ")));
    EXPECT_TRUE(page->thresholdErrorLabel()->isVisibleTo(page));
    EXPECT_EQ(page->thresholdErrorLabel()->text(),
              QStringLiteral("Failed to load thresholds. Check the network and try again."));
    // The stored Alert of 1 never arrived, so the field is blank rather than showing a guessed
    // value.
    EXPECT_EQ(page->thresholdTable()->field(QStringLiteral("dx"), Level::alert)->text(), QString());
    editorGives(R"({"name":"Dan","phone":"1","id":"7"})");
    QTest::mouseClick(page->addContactButton(), Qt::LeftButton);
    support::processEvents();
    ASSERT_TRUE(save());
    // The failed threshold load mustn't hold back the contacts, which were read successfully and
    // can be written.
    EXPECT_TRUE(writes()[0].json().contains("externalAlarmContacts"));
}

// The two rows reach the same locked state by different ways, a read that fails and a read that
// succeeds with a value that isn't a contact list; only the message differs.
struct LockedRow {
    const char* name;
    bool failRead;       // else the stored value cannot be read
    const char* shown;
};

class LockedContacts : public AlarmConfig, public testing::WithParamInterface<LockedRow> {};

TEST_P(LockedContacts, AreNeitherEditedNorWrittenUntilARetryReadsThem)
{
    standardProject();
    if (GetParam().failRead)
        failReads(true, FakeCloud::errorReply(500, 2, QStringLiteral("boom")));
    else
        attribute(projectId, client::kAlarmContactsKey, "not json");
    // This list differs from what is stored, so the single card below shows that the page fell
    // back on the project's copy.
    QList<AlarmContact> withProject{AlarmContact::fromJson(Json::parse(R"({"name":"Old","phone":"1","id":"o"})"))};
    open(withProject);
    EXPECT_EQ(page->contactsErrorLabel()->text(), QString::fromUtf8(GetParam().shown));
    EXPECT_TRUE(page->contactsErrorLabel()->isVisibleTo(page));
    EXPECT_TRUE(page->retryContactsButton()->isVisibleTo(page));
    // Writing a list that was never read would replace the stored contacts, so adding, editing and
    // deleting are all disabled.
    EXPECT_FALSE(page->addContactButton()->isEnabled());
    ASSERT_EQ(page->contactCards().size(), 1) << "the list as it came with the project";
    EXPECT_FALSE(page->contactCards()[0]->findChild<QPushButton*>(QStringLiteral("contactEdit"))->isEnabled());
    EXPECT_FALSE(page->contactCards()[0]->findChild<QPushButton*>(QStringLiteral("contactDelete"))->isEnabled());

    // A threshold still saves, without the contacts.
    type("dy", Level::alert, "5");
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // The test waits for the request itself to be recorded, not for the page to close.
    support::waitUntil([this] { return writes().size() == 1; });
    ASSERT_EQ(writes().size(), 1);
    // The body has the threshold only. A contacts key here would mean that the fallback list had
    // overwritten the stored one.
    EXPECT_EQ(writes()[0].body, QByteArray(R"({"dyAlertThreshold":5.0})"));
}

INSTANTIATE_TEST_SUITE_P(
    AlarmConfig, LockedContacts,
    testing::Values(LockedRow{"failedRead", true, "Failed to load contacts. Check the network and try again."},
                    LockedRow{"unreadableValue", false, "Stored contacts cannot be read and are left unchanged."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlarmConfig, RetryReadsTheContactsAgainAndFreesTheList)
{
    standardProject();
    attribute(projectId, client::kAlarmContactsKey, "not json");
    open();
    ASSERT_TRUE(page->retryContactsButton()->isVisibleTo(page));
    // No list came with the project this time, so there is nothing to fall back on and no card is
    // shown.
    EXPECT_TRUE(page->contactCards().isEmpty());
    // The stored value is made readable before the click, since the retry reads it from the fake
    // again.
    attribute(projectId, client::kAlarmContactsKey, Json::parse(kStoredContacts));
    QTest::mouseClick(page->retryContactsButton(), Qt::LeftButton);
    // The retry runs asynchronously, so the test waits for the three stored contacts to appear as
    // cards.
    ASSERT_TRUE(support::waitUntil([this] { return page->contactCards().size() == 3; }));
    EXPECT_FALSE(page->contactsErrorLabel()->isVisibleTo(page));
    EXPECT_FALSE(page->retryContactsButton()->isVisibleTo(page));
    EXPECT_TRUE(page->addContactButton()->isEnabled());
    // The contacts just read become the state that later edits are compared with, so saving at
    // once finds no change.
    EXPECT_FALSE(save());
    EXPECT_EQ(shownToast(), QStringLiteral("No changes detected"));
}

TEST_F(AlarmConfig, TwoQuickSavesMakeOneWrite)
{
    standardProject();
    open();
    type("dy", Level::alert, "5");
    // The delay is set after `open`, so it doesn't slow the load, and it keeps the first save in
    // flight while the second one starts.
    cloud.slowDown(QStringLiteral("/api/plugins/telemetry/ASSET/*"), 100);
    client::launch(page->handleSave(), QStringLiteral("test"));
    EXPECT_TRUE(page->isSaving());
    EXPECT_FALSE(page->saveButton()->isEnabled());
    // `handleSave` is called directly because a click on the disabled button would do nothing;
    // this checks the page's own guard against a second save.
    client::launch(page->handleSave(), QStringLiteral("test"));
    ASSERT_TRUE(support::waitUntil([this] { return !page || !page->isSaving(); }));
    EXPECT_EQ(writes().size(), 1);
}

TEST_F(AlarmConfig, ARefusedWriteKeepsThePageAndItsEditsForAnotherTry)
{
    standardProject();
    open();
    type("dy", Level::alert, "5");
    editorGives(R"({"name":"Dan","phone":"1","id":"7"})");
    QTest::mouseClick(page->addContactButton(), Qt::LeftButton);
    support::processEvents();
    const QString path = QStringLiteral("/api/plugins/telemetry/ASSET/%1/attributes/SERVER_SCOPE").arg(projectId);
    // Only the next POST is refused, so the second save below reaches the fake's normal handling.
    cloud.failNext("POST", path, FakeCloud::plainTextBadRequest("Invalid request body"));
    EXPECT_FALSE(save());
    EXPECT_TRUE(shownToast().startsWith(QStringLiteral("Save failed: "))) << shownToast().toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("保存项目阈值设置失败: ")));
    EXPECT_TRUE(page->saveButton()->isEnabled());
    // The three stored contacts plus the added one: the failed save didn't drop the edit.
    EXPECT_EQ(page->contactCards().size(), 4);

    ASSERT_TRUE(save());
    const auto sent = writes();
    ASSERT_EQ(sent.size(), 2);
    // Equal bodies show that the refused save didn't count the edits as stored; otherwise the
    // second save would find nothing to write.
    EXPECT_EQ(sent[1].body, sent[0].body) << "the same edits sent again";
    const auto stored = cloud.attribute(QStringLiteral("ASSET"), projectId, QStringLiteral("SERVER_SCOPE"),
                                        QStringLiteral("dyAlertThreshold"));
    ASSERT_TRUE(stored);
    // Looks into the fake's store as well, to show that the second write was applied and not
    // merely sent.
    EXPECT_EQ((*stored)["value"], Json(5.0));
}

}  // namespace
