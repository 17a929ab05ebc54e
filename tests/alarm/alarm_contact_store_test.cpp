// A project's contact list read and written whole through the fake platform: what
// each stored form reads as, and that a refused write is never reported as written.

#include "project_pages/pages_fixture.h"

#include "cloud/error/thingsboard_error.h"
#include "services/project/alarm_contact_store.h"

namespace {

using client::AlarmContact;
using client::AlarmContactStore;
using client::Json;
using client::StoredAlarmContacts;

// Not valid JSON, so it can never be mistaken for a dumped list.
const char* const kUnreadable = "unreadable";

class ContactStore : public project_pages_test::PagesFixture {
protected:
    // The base fixture is built first, so its project() can already be called here to make the
    // project and give its id.
    ContactStore() : projectId(project(1, QStringLiteral("North Works"))) {}

    cloud::AssetId asset() const { return cloud::AssetId(projectId); }

    StoredAlarmContacts read()
    {
        return support::await(AlarmContactStore::queryByAssetId(services->cloud(), asset()));
    }

    // Turns a read into one comparable text. The unreadable flag is looked at first, because an
    // unreadable value must not pass for the "[]" of an empty list.
    static std::string dumpOf(const StoredAlarmContacts& stored)
    {
        if (stored.unreadable)
            return kUnreadable;
        Json list = Json::array();
        for (const AlarmContact& contact : stored.contacts)
            list.push_back(contact.toJson());
        return list.dump();
    }

    // The path that reads go to. Writes use another one, which ends in the attribute's scope.
    QString readPath() const
    {
        return QStringLiteral("/api/plugins/telemetry/ASSET/%1/values/attributes").arg(projectId);
    }

    QString projectId;
};

struct StoredRow {
    const char* name;
    // Parsed before it is stored, so text within text needs its own quotes: "[]" in quotes is a
    // string attribute, while a bare [ starts a real array.
    const char* stored;  // the attribute's JSON value; nullptr: no attribute
    const char* read;    // the contacts' toJson array, or kUnreadable
    bool logged;
};

// The fixture takes its parameter through the interface, so that ContactStore itself stays free
// for the plain tests below.
class StoredForms : public ContactStore, public testing::WithParamInterface<StoredRow> {};

TEST_P(StoredForms, ReadAs)
{
    // With nullptr the attribute is never created, which is a different case from one that holds
    // an empty list.
    if (GetParam().stored)
        attribute(projectId, client::kAlarmContactsKey, Json::parse(GetParam().stored));
    const StoredAlarmContacts stored = read();
    EXPECT_EQ(dumpOf(stored), GetParam().read);
    // Compared both ways: an unreadable form has to be logged, and a form that reads well or as
    // empty must not be.
    EXPECT_EQ(logs.contains(QStringLiteral("解析 externalAlarmContacts 失败: ")), GetParam().logged);
}

// Written just as toJson writes it, keys in the same order, so that one text serves both as the
// stored value and as the expected one.
constexpr const char* kFull =
    R"([{"createdTime":1700000000000,"name":"Ann","phone":"123","email":"a@x","enabled":false,)"
    R"("alarmSeverities":["CRITICAL","WARNING"],"id":"c1"}])";
// What a contact with no fields set dumps as: each key is present with null, none is left out.
constexpr const char* kAllNull =
    R"([{"createdTime":null,"name":null,"phone":null,"email":null,"enabled":null,"alarmSeverities":null,"id":null}])";

// The list may be stored as an array or as text holding one. Blank text, a number or a truth value
// reads as no contacts, but an object or text that is not JSON is unreadable. One field of the
// wrong type spoils the whole list, so {"name":"Ann"} is lost to the reader beside {"name":5}.
// Severities are looser: elements that are not strings are skipped, and an empty array or a value
// that is no array becomes null.
INSTANTIATE_TEST_SUITE_P(
    Contacts, StoredForms,
    testing::Values(
        StoredRow{"noAttribute", nullptr, "[]", false}, StoredRow{"emptyArrayText", R"("[]")", "[]", false},
        StoredRow{"blankText", R"("  ")", "[]", false}, StoredRow{"storedAsArray", kFull, kFull, false},
        StoredRow{"storedAsText",
                  R"("[{\"createdTime\":1700000000000,\"name\":\"Ann\",\"phone\":\"123\",\"email\":\"a@x\",)"
                  R"(\"enabled\":false,\"alarmSeverities\":[\"CRITICAL\",\"WARNING\"],\"id\":\"c1\"}]")",
                  kFull, false},
        StoredRow{"emptySeverities", R"([{"alarmSeverities":[]}])", kAllNull, false},
        StoredRow{"missingKeysAndOthersIgnored", R"([{"extra":1}])", kAllNull, false},
        StoredRow{"otherElementsSkipped", R"([{"alarmSeverities":["MAJOR",3,null]}])",
                  R"([{"createdTime":null,"name":null,"phone":null,"email":null,"enabled":null,)"
                  R"("alarmSeverities":["MAJOR"],"id":null}])",
                  false},
        StoredRow{"severityNotAnArray", R"([{"alarmSeverities":"MAJOR"}])", kAllNull, false},
        StoredRow{"severityCaseCounts", R"([{"alarmSeverities":["major"]}])", kUnreadable, true},
        StoredRow{"enabledAsText", R"([{"enabled":"true"}])", kUnreadable, true},
        StoredRow{"createdTimeAsReal", R"([{"createdTime":1.5}])", kUnreadable, true},
        StoredRow{"oneBadObjectSpoilsTheList", R"([{"name":"Ann"},{"name":5}])", kUnreadable, true},
        StoredRow{"notJson", R"("not json")", kUnreadable, true},
        StoredRow{"elementNotAnObject", R"([1])", kUnreadable, true},
        StoredRow{"objectNotArray", R"({"name":"Ann"})", kUnreadable, true},
        StoredRow{"number", "5", "[]", false}, StoredRow{"truthValue", "true", "[]", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactStore, AFailedReadIsLoggedAndRaised)
{
    // The body of the plain text reply becomes the error's message.
    cloud.failNext("GET", readPath(), support::FakeCloud::plainTextBadRequest("Invalid entity id"));
    // Unlike an unreadable value, which comes back as a flag, a failed request is raised, so
    // callers have two cases to handle.
    const auto failure =
        support::failureOf<cloud::ThingsboardError>(AlarmContactStore::queryByAssetId(services->cloud(), asset()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("Invalid entity id"));
    EXPECT_TRUE(logs.contains(QStringLiteral("解析 externalAlarmContacts 失败: Invalid entity id")));
}

TEST_F(ContactStore, SaveReplacesTheWholeListAsToJsonWritesIt)
{
    // Ann is stored first so that the save has something to replace; she must be gone from the
    // read below.
    attribute(projectId, client::kAlarmContactsKey, Json::parse(kFull));
    AlarmContact added;
    added.name = QStringLiteral("Bob");
    added.alarmSeverities = QList<cloud::AlarmSeverity>{cloud::AlarmSeverity::MAJOR};
    // A contact with nothing set is not filtered out; it is written as an object of nulls.
    EXPECT_TRUE(support::await(AlarmContactStore::save(services->cloud(), asset(), {added, AlarmContact{}})));
    EXPECT_EQ(dumpOf(read()), R"([{"createdTime":null,"name":"Bob","phone":null,"email":null,"enabled":null,)"
                              R"("alarmSeverities":["MAJOR"],"id":null},)"
                              R"({"createdTime":null,"name":null,"phone":null,"email":null,"enabled":null,)"
                              R"("alarmSeverities":null,"id":null}])");

    // Saving no contacts writes an empty array and does not remove the attribute.
    EXPECT_TRUE(support::await(AlarmContactStore::save(services->cloud(), asset(), {})));
    const auto stored = cloud.attribute(QStringLiteral("ASSET"), projectId, QStringLiteral("SERVER_SCOPE"),
                                        QString::fromLatin1(client::kAlarmContactsKey));
    ASSERT_TRUE(stored);
    // A dump of [] without quotes shows that an array was stored; text would dump as "[]" with its
    // quotes.
    EXPECT_EQ((*stored)["value"].dump(), "[]");
}

TEST_F(ContactStore, ARefusedWriteIsNotWritten)
{
    const QString path = QStringLiteral("/api/plugins/telemetry/ASSET/%1/attributes/SERVER_SCOPE").arg(projectId);
    for (const auto& reply : {support::FakeCloud::forbidden(), support::FakeCloud::plainTextBadRequest("bad")}) {
        // Fails one request only, so it is set again for each reply. Both refusals come back as
        // false and are not raised.
        cloud.failNext("POST", path, reply);
        EXPECT_FALSE(support::await(AlarmContactStore::save(services->cloud(), asset(), {AlarmContact{}})));
    }
    EXPECT_TRUE(logs.contains(QStringLiteral("解析 externalAlarmContacts 失败: ")));
    // Nothing was stored before, so a missing attribute proves that neither write got through.
    EXPECT_FALSE(cloud.attribute(QStringLiteral("ASSET"), projectId, QStringLiteral("SERVER_SCOPE"),
                                 QString::fromLatin1(client::kAlarmContactsKey)));
}

}  // namespace
