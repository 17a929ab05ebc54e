// The fake platform's alarm query and acknowledgement as the alarm center meets them,
// over the alarm seed the app is tried against by hand: pages with hasNext, the
// status, severity and text filters, newest first.

#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/fake_clock.h"

#include "base/net/http_transport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using client::Json;
using support::FakeCloud;

// Every query uses this asset as the root of its relation filter, and the contacts test reads its
// attribute, so the id has to match the seed data.
const char* const kProject = "a0000000-0000-4000-8000-000000000100";

class AlarmSeed : public testing::Test {
protected:
    AlarmSeed()
    {
        // The results of both loads are joined, so `refused` is empty only when neither file was
        // refused. The constructor can't assert; the paging test checks the text instead.
        refused = cloud.loadSeedFile(QStringLiteral(QUORVANE_TESTS_DIR "/support/fake_cloud_seed.json"));
        refused += cloud.loadSeedFile(QStringLiteral(QUORVANE_TESTS_DIR "/support/fake_cloud_alarm_seed.json"));
    }

    // Sends a real HTTP request to the fake's own address with the bearer token and blocks until
    // the reply arrives. The proxy is turned off so that the call goes straight to the fake.
    client::HttpReply post(const QString& path, const Json& body)
    {
        client::OutgoingRequest request;
        request.method = "POST";
        request.url = cloud.baseUrl().resolved(QUrl(path));
        request.headers = {{"Content-Type", "application/json"}, {"X-Authorization", "Bearer " + token.toUtf8()}};
        request.body = QByteArray::fromStdString(body.dump());
        client::HttpPolicy policy;
        policy.useProxy = false;
        policy.maxBodyBytes = client::kCloudReplyCap;
        return support::await(transport.send(std::move(request), policy));
    }

    // `statusList` and `extra` are pasted in as raw JSON. The first must be a whole array; the
    // second must be empty or start with a comma, since it lands inside `pageLink` just before the
    // closing braces. A reply that can't be parsed comes back as a null Json.
    Json query(int page, const char* statusList, const char* extra = "")
    {
        const std::string text = std::string(R"({"entityFilter":{"type":"relationsQuery","rootEntity":{"id":")") +
                                 kProject + R"(","entityType":"ASSET"},"direction":"FROM","maxLevel":1},)" +
                                 R"("pageLink":{"pageSize":20,"page":)" + std::to_string(page) +
                                 R"(,"statusList":)" + statusList + extra + "}}";
        return client::json::tryParse(post(QStringLiteral("/api/alarmsQuery/find"), Json::parse(text)).rawBody)
            .value_or(Json());
    }

    // The declaration order matters: `cloud` and `transport` are built on `clock`, and the
    // initializer of `token` calls `cloud`. The token is therefore issued before the constructor
    // body loads the seeds.
    support::FakeClock clock;
    FakeCloud cloud{clock};
    QString refused;
    QString token = cloud.issueTokens().token;
    client::HttpTransport transport{clock};
};

TEST_F(AlarmSeed, PagesFortyFiveAlarmsNewestFirst)
{
    ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
    // Starting from the largest value lets the first row pass. `last` carries over from page to
    // page, so the order is checked across page borders too, and two equal times would fail.
    qint64 last = std::numeric_limits<qint64>::max();
    int seen = 0;
    for (int page = 0; page < 3; ++page) {
        const Json reply = query(page, R"(["ANY"])");
        EXPECT_EQ(reply["totalElements"], 45);
        // With 20 rows a page, 45 alarms split into 20, 20 and 5, so pages 0 and 1 have a next
        // page and page 2 has none.
        EXPECT_EQ(reply["hasNext"], page < 2);
        for (const Json& row : reply["data"]) {
            EXPECT_LT(row["createdTime"].get<qint64>(), last);
            last = row["createdTime"].get<qint64>();
            ++seen;
        }
    }
    EXPECT_EQ(seen, 45);
}

// `statusList` and `extra` are JSON fragments in the form that `query` expects.
struct FilterRow {
    const char* name;
    const char* statusList;
    const char* extra;
    int total;
};

class SeedFilters : public AlarmSeed, public testing::WithParamInterface<FilterRow> {};

TEST_P(SeedFilters, Count)
{
    // Only page 0 is asked for, yet the total counts matches beyond it: 24 and 22 are both more
    // than the 20 rows of one page.
    EXPECT_EQ(query(0, GetParam().statusList, GetParam().extra)["totalElements"], GetParam().total);
}

// The four status pairs split the whole seed: 24 + 8 + 6 + 7 = 45, the total in the paging test.
// An alarm added to the seed changes both that total and one of these rows.
INSTANTIATE_TEST_SUITE_P(
    AlarmSeed, SeedFilters,
    testing::Values(FilterRow{"activeUnack", R"(["ACTIVE","UNACK"])", "", 24},
                    FilterRow{"activeAck", R"(["ACTIVE","ACK"])", "", 8},
                    FilterRow{"clearedUnack", R"(["CLEARED","UNACK"])", "", 6},
                    FilterRow{"clearedAck", R"(["CLEARED","ACK"])", "", 7},
                    FilterRow{"critical", R"(["ANY"])", R"(,"severityList":["CRITICAL"])", 9},
                    FilterRow{"typeSearchedInAnyCase", R"(["ANY"])", R"(,"textSearch":"BATTERY")", 8},
                    FilterRow{"originatorSearched", R"(["ANY"])", R"(,"textSearch":"wy0202")", 22}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlarmSeed, HoldsTwoContactsForTheProject)
{
    const auto contacts = cloud.attribute(QStringLiteral("ASSET"), QString::fromLatin1(kProject),
                                          QStringLiteral("SERVER_SCOPE"), QStringLiteral("externalAlarmContacts"));
    // The attribute may be absent, so this has to stop the test before the dereference below.
    ASSERT_TRUE(contacts);
    EXPECT_EQ((*contacts)["value"].size(), 2u);
}

}  // namespace
