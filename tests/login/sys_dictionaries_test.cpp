/*
 * Checks how the platform's option dictionaries are parsed, queried and kept by the client. The
 * parser is tested alone with a table of JSON texts, and its results are flattened to short
 * strings such as "m:off[M7|M9]". The other tests store dictionaries on the fake platform as
 * assets with up to two server-scope attributes, let the client load them through an entity query
 * and look at the map it then holds. A failed load or a sign-out must leave that map as it was.
 */
#include "login_fixture.h"

#include "services/sys_dictionaries.h"

namespace {

using client::Json;
using client::SysDictOption;
using logintest::LoginFixture;
using support::await;

// An option as one text: "code:enabled" with "[types]" when it has metadata.
QString optionText(const SysDictOption& option)
{
    QString text = option.code + QLatin1Char(':') + (option.enabled ? QStringLiteral("on") : QStringLiteral("off"));
    // Brackets appear just when there is metadata, and a dash inside them means metadata without a
    // device type list. So "o:off", "n:off[-]" and "m:off[M7|M9]" are three different states.
    if (option.metadata) {
        text += QStringLiteral("[")
            + (option.metadata->deviceTypes ? option.metadata->deviceTypes->join(QLatin1Char('|')) : QStringLiteral("-"))
            + QStringLiteral("]");
    }
    return text;
}

// Keeps the order of the options, so a comparison checks that as well.
QStringList optionTexts(const QList<SysDictOption>& options)
{
    QStringList out;
    for (const auto& option : options)
        out << optionText(option);
    return out;
}

// The parser's result carries no reason, so an empty expected list stands for text that cannot be
// read as well as for a list that was thrown away.
struct OptionsRow {
    const char* name;
    const char* text;
    QStringList expected;
};

void PrintTo(const OptionsRow& row, std::ostream* os) { *os << row.name; }

// Needs no login fixture, because the parser is a free function on a text.
class DictOptions : public testing::TestWithParam<OptionsRow> {};

TEST_P(DictOptions, ReadAsThePlatformWritesThem)
{
    EXPECT_EQ(optionTexts(client::parseSysDictOptions(QString::fromUtf8(GetParam().text))), GetParam().expected);
}

// The numbers 1 and 0.5 switch an option on and 0 does not; of the texts, "1" and " TRUE " do and
// "yes" does not. A numeric code 3 becomes "3". Metadata that is no object or lacks a text unit
// empties the whole list, including the good option "a" before it, whereas null metadata counts as
// none.
INSTANTIATE_TEST_SUITE_P(
    Rows, DictOptions,
    testing::Values(
        OptionsRow{"enabledForms",
                   R"([{"code":"a","enabled":1},{"code":"b","enabled":"1"},{"code":"c","enabled":" TRUE "},)"
                   R"({"code":"d","enabled":true},{"code":"e"},{"code":"f","enabled":0},{"code":"g","enabled":"yes"},)"
                   R"({"code":"h","enabled":0.5}])",
                   {"a:on", "b:on", "c:on", "d:on", "e:off", "f:off", "g:off", "h:on"}},
        OptionsRow{"codesTrimmedBlankDroppedOthersIgnored",
                   R"([{"code":" lvl1 "},{"code":"  "},{"enabled":true},7,"x",{"code":3}])", {"lvl1:off", "3:off"}},
        OptionsRow{"deviceTypesSplitTrimmed",
                   R"([{"code":"m","metadata":{"unit":"mm","deviceTypes":" M7, ,M9 ,"}},)"
                   R"({"code":"n","metadata":{"unit":"mm","deviceTypes":["M7"]}},{"code":"o","metadata":null}])",
                   {"m:off[M7|M9]", "n:off[-]", "o:off"}},
        OptionsRow{"metadataWithoutUnitEmptiesTheList",
                   R"([{"code":"a","enabled":true},{"code":"b","metadata":{"deviceTypes":"M7"}}])", {}},
        OptionsRow{"metadataUnitNotTextEmptiesTheList", R"([{"code":"a","metadata":{"unit":1}}])", {}},
        OptionsRow{"metadataNotObjectEmptiesTheList", R"([{"code":"a","metadata":"mm"}])", {}},
        OptionsRow{"notJson", "not json", {}}, OptionsRow{"notArray", R"({"code":"a"})", {}},
        OptionsRow{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class Dictionaries : public LoginFixture {
protected:
    // A nullopt leaves the attribute out altogether, which is not the same as storing an empty
    // text.
    void putDict(const QString& name, std::optional<QString> code, std::optional<QString> options)
    {
        Json asset = Json::object();
        asset["name"] = client::str(name);
        asset["type"] = "SysDict";
        // The asset goes in first, because the attributes are filed under the id found in the
        // stored copy.
        const Json stored = cloud.putAsset(asset);
        const QString id = client::qs(stored["id"]["id"].get<std::string>());
        if (code)
            cloud.setAttribute(QStringLiteral("ASSET"), id, QStringLiteral("SERVER_SCOPE"), QStringLiteral("dictCode"),
                               client::str(*code));
        if (options)
            cloud.setAttribute(QStringLiteral("ASSET"), id, QStringLiteral("SERVER_SCOPE"),
                               QStringLiteral("dictOptions"), client::str(*options));
    }
};

TEST_F(Dictionaries, OnlyTheTwoKeptCodesArePublishedALaterOneWinning)
{
    // Of these five, levels and levels2 both name alarm-level, the first with blanks around it,
    // and the later one's "new" must remain. The code colour is not a kept one, and codeless has
    // nothing to be filed under.
    putDict(QStringLiteral("levels"), QStringLiteral(" alarm-level "), QStringLiteral(R"([{"code":"old"}])"));
    putDict(QStringLiteral("other"), QStringLiteral("colour"), QStringLiteral(R"([{"code":"red"}])"));
    putDict(QStringLiteral("metrics"), QStringLiteral("monitoring-metric"),
            QStringLiteral(R"([{"code":"dx","metadata":{"deviceTypes":"M7"}}])"));
    putDict(QStringLiteral("levels2"), QStringLiteral("alarm-level"), QStringLiteral(R"([{"code":"new","enabled":1}])"));
    putDict(QStringLiteral("codeless"), std::nullopt, QStringLiteral(R"([{"code":"x"}])"));
    installTokens();

    int told = 0;
    QObject::connect(tb.get(), &client::TbClientService::sysDictionariesChanged, tb.get(), [&] { ++told; });
    const auto dictionaries = await(tb->loadSysDictionaries());
    // One signal for the whole load, not one for each dictionary.
    EXPECT_EQ(told, 1);
    ASSERT_EQ(dictionaries.size(), 2U);
    EXPECT_EQ(optionTexts(dictionaries.at(QStringLiteral("alarm-level"))), QStringList{"new:on"});
    // The option's metadata has no unit, so its list is emptied, yet the code stays in the map
    // with no options. That is why the size above is still 2.
    EXPECT_EQ(optionTexts(dictionaries.at(QStringLiteral("monitoring-metric"))), QStringList{});
    EXPECT_EQ(tb->sysDictionaries().size(), 2U);
    EXPECT_TRUE(logs.contains(QStringLiteral("SysDicts loaded: alarm-level, monitoring-metric")));

    const Json query = cloud.http().requestsTo(QStringLiteral("/api/entitiesQuery/find")).constLast().json();
    EXPECT_EQ(query["entityFilter"], Json::parse(R"({"type":"assetType","assetNameFilter":"","assetTypes":["SysDict"]})"));
    EXPECT_EQ(query["pageLink"]["pageSize"], 100);
    EXPECT_EQ(query["pageLink"]["page"], 0);
    // This key and the next must be absent, not sent as null or as an empty text.
    EXPECT_FALSE(query["pageLink"].contains("textSearch"));
    EXPECT_FALSE(query["pageLink"].contains("sortOrder"));
    EXPECT_EQ(query["entityFields"], Json::array());
    EXPECT_EQ(query["latestValues"],
              Json::parse(R"([{"type":"ATTRIBUTE","key":"dictCode"},{"type":"ATTRIBUTE","key":"dictOptions"}])"));
}

TEST_F(Dictionaries, AFailedQueryIsRaisedAndKeepsTheHeldOnes)
{
    putDict(QStringLiteral("levels"), QStringLiteral("alarm-level"), QStringLiteral(R"([{"code":"l1"}])"));
    installTokens();
    (void)await(tb->loadSysDictionaries());
    // The first load has filled the map, so finding alarm-level after this failure shows that a
    // failed query does not clear it.
    cloud.failNext("POST", QStringLiteral("/api/entitiesQuery/find"), support::FakeCloud::errorReply(500, 2, "down"));
    EXPECT_TRUE(support::failureOf<cloud::ThingsboardError>(tb->loadSysDictionaries()));
    EXPECT_EQ(tb->sysDictionaries().count(QStringLiteral("alarm-level")), 1U);

    // At start the failure is only logged.
    storeTokens(cloud.issueTokens());
    // initialize() finds the stored tokens and runs the load itself. If it let this failure
    // through, await would throw and the test would end here.
    cloud.failNext("POST", QStringLiteral("/api/entitiesQuery/find"), support::FakeCloud::errorReply(500, 2, "down"));
    await(tb->initialize());
    EXPECT_TRUE(logs.contains(QStringLiteral("loadSysDictionaries failed: ")));
}

TEST_F(Dictionaries, ASignInLoadsThemAndASignOutKeepsThem)
{
    putDict(QStringLiteral("metrics"), QStringLiteral("monitoring-metric"),
            QStringLiteral(R"([{"code":"dx","enabled":true}])"));
    // No tokens are stored, so this ends without a session and without a load.
    await(tb->initialize());
    ASSERT_FALSE(tb->loggedIn());
    EXPECT_TRUE(tb->sysDictionaries().empty()) << "nothing to load before a login";

    const auto pair = cloud.issueTokens();
    (void)await(tb->loginFromToken(pair.token, pair.refreshToken));
    ASSERT_TRUE(tb->loggedIn());
    ASSERT_EQ(tb->sysDictionaries().count(QStringLiteral("monitoring-metric")), 1U);
    EXPECT_EQ(optionTexts(tb->sysDictionaries().at(QStringLiteral("monitoring-metric"))), QStringList{"dx:on"});

    // The sign-out waits on the test clock. The task is therefore started first, the clock moved
    // by the delay, and the task awaited last; awaited at once, it would wait for a clock that
    // nobody moves.
    auto logout = tb->logout();
    clock.advance(cloud::kLogoutDelayMs);
    await(std::move(logout));
    EXPECT_EQ(tb->sysDictionaries().count(QStringLiteral("monitoring-metric")), 1U);

    // A failed load does not fail the sign-in.
    const auto again = cloud.issueTokens();
    // Queued after the first load has succeeded, so it meets the load of the second sign-in.
    cloud.failNext("POST", QStringLiteral("/api/entitiesQuery/find"), support::FakeCloud::errorReply(500, 2, "down"));
    EXPECT_TRUE(await(tb->loginFromToken(again.token, again.refreshToken)));
    EXPECT_TRUE(tb->loggedIn());
    EXPECT_TRUE(logs.contains(QStringLiteral("loadSysDictionaries failed: ")));
    // These options still come from the first sign-in, kept through the sign-out and the failed
    // load.
    EXPECT_EQ(tb->sysDictionaries().count(QStringLiteral("monitoring-metric")), 1U);
}

}  // namespace
