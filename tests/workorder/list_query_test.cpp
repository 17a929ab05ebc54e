// What the work-order list asks for and shows: filters to the exact query, paging by
// totals, the card facts and their fallbacks, the filter menus, and the header's
// groups per row by width.

#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/workorder_filter.h"
#include "view_models/workorder/workorder_detail_displays.h"
#include "view_models/workorder/workorder_list_query.h"

#include <gtest/gtest.h>

namespace {

using client::WorkorderListFilters;

// One set of filters and the JSON text it must become.
struct FilterRow {
    const char* name;
    WorkorderListFilters filters;
    const char* filter;  // the query's "filter", null for none
};

class ListFilters : public testing::TestWithParam<FilterRow> {};

// Runs both steps, from the list's filters to a search and from the search to the platform's
// filter, so a row fails if either one changes.
TEST_P(ListFilters, BecomeTheExactQuery)
{
    const auto filter = cloud::workorderFilter(client::workorderListSearch(GetParam().filters));
    // A null expectation means that no filter may exist at all, which differs from an empty one.
    // The dump in the message is evaluated only when the expectation fails, so an absent filter is
    // not dereferenced.
    if (!GetParam().filter) {
        EXPECT_FALSE(filter) << client::json::dump(*filter).toStdString();
        return;
    }
    ASSERT_TRUE(filter);
    // Compared as text, so the order of keys and of the parts inside $body counts as well.
    EXPECT_EQ(client::json::dump(*filter), QByteArray(GetParam().filter));
}

// The three unclosed statuses as one "or", in the same sequence the opening filter must produce.
const char kUnclosed[] = R"({"$type":"or","$body":[{"$type":"eq","name":"status","value":"OPEN"},)"
                         R"({"$type":"eq","name":"status","value":"PROCESSING"},)"
                         R"({"$type":"eq","name":"status","value":"WAIT_ACCEPTANCE"}]})";

// Sets all three fields, so a status of nullopt really means every status. A default
// WorkorderListFilters is different: it starts on the unclosed ones.
WorkorderListFilters filters(const char* keyword, std::optional<QString> status, std::optional<QString> type)
{
    WorkorderListFilters f;
    f.keyword = QString::fromUtf8(keyword);
    f.status = std::move(status);
    f.workorderType = std::move(type);
    return f;
}

// A single condition stands bare, while several are wrapped in an "and" in the order keyword,
// status, type. The keyword itself is an "or" over title, description and id, so "deck" in any one
// of them matches. The row with empty keyword, no status and no type yields no filter.
INSTANTIATE_TEST_SUITE_P(
    Table, ListFilters,
    testing::Values(
        FilterRow{"opening_unclosed", WorkorderListFilters{}, kUnclosed},
        FilterRow{"all_statuses_no_filter", filters("", std::nullopt, std::nullopt), nullptr},
        FilterRow{"one_status", filters("", QStringLiteral("CLOSED"), std::nullopt),
                  R"({"$type":"eq","name":"status","value":"CLOSED"})"},
        FilterRow{"type_only", filters("", std::nullopt, QStringLiteral("GENERAL")),
                  R"({"$type":"eq","name":"workorderType","value":"GENERAL"})"},
        FilterRow{"keyword_unclosed_and_type",
                  filters("deck", QStringLiteral("__UNCLOSED__"), QStringLiteral("DEVICE_MAINTENANCE")),
                  R"({"$type":"and","$body":[{"$type":"or","$body":[)"
                  R"({"$type":"contains","name":"title","value":"deck"},)"
                  R"({"$type":"contains","name":"description","value":"deck"},)"
                  R"({"$type":"contains","name":"id","value":"deck"}]},)"
                  R"({"$type":"or","$body":[{"$type":"eq","name":"status","value":"OPEN"},)"
                  R"({"$type":"eq","name":"status","value":"PROCESSING"},)"
                  R"({"$type":"eq","name":"status","value":"WAIT_ACCEPTANCE"}]},)"
                  R"({"$type":"eq","name":"workorderType","value":"DEVICE_MAINTENANCE"}]})"}),
    [](const testing::TestParamInfo<FilterRow>& info) { return std::string(info.param.name); });

// Pages count from 0, so page 3 starts at 60. A total of 20 is used up by the first page, 21
// leaves one record for a second page and nothing after it, and a total of 0 has no next page.
TEST(ListPaging, TwentyAPageWhileTheTotalGoesOn)
{
    EXPECT_EQ(client::workorderPageOffset(0), 0);
    EXPECT_EQ(client::workorderPageOffset(3), 60);
    EXPECT_FALSE(client::workorderHasNextPage(0, 20));
    EXPECT_TRUE(client::workorderHasNextPage(0, 21));
    EXPECT_FALSE(client::workorderHasNextPage(20, 21));
    EXPECT_FALSE(client::workorderHasNextPage(0, 0));
}

// A null display name leaves the field unset, so rows can build a person who has only an id, or,
// with a blank id, nothing to show.
cloud::WorkorderUserInfo person(const char* displayName, const char* userId = "u")
{
    cloud::WorkorderUserInfo info;
    info.userId = QString::fromLatin1(userId);
    if (displayName)
        info.displayName = QString::fromUtf8(displayName);
    return info;
}

// The expected facts are filled by position: creator, assignees, collaborators, creation time.
struct FactsRow {
    const char* name;
    cloud::WorkorderView view;
    client::WorkorderCardFacts facts;
};

// The creator's record and the createdBy id are separate inputs, because the card falls back from
// the first to the second.
cloud::WorkorderView view(std::optional<cloud::WorkorderUserInfo> creator, std::optional<QString> createdBy,
                          QList<cloud::WorkorderUserInfo> assignees, QList<cloud::WorkorderUserInfo> collaborators,
                          bool created)
{
    cloud::WorkorderView v;
    v.creator = std::move(creator);
    v.workorder.createdBy = std::move(createdBy);
    v.assignees = std::move(assignees);
    v.collaborators = std::move(collaborators);
    // One fixed moment for the rows that need a time. Its text is expected as 12/1/2026 09:05: no
    // leading zero on the day, but one on the hour. Without `created` the time stays unset and the
    // card has none.
    if (created)
        v.workorder.createTime = QDateTime(QDate(2026, 12, 1), QTime(9, 5), Qt::UTC);
    return v;
}

class CardFacts : public testing::TestWithParam<FactsRow> {};

TEST_P(CardFacts, FallBackAsTheListShowsThem)
{
    EXPECT_EQ(client::workorderCardFacts(l10n::AppL10n::of(), GetParam().view), GetParam().facts);
}

// With nothing known the creator is a dash, the assignees read Unassigned, and the collaborators
// are simply empty. A creator with no name and an id of one space has no label, so createdBy, u-7,
// is shown; Ada's name wins over that same id. Between Bo and Cy the person with neither name nor
// id is dropped, leaving no doubled separator.
INSTANTIATE_TEST_SUITE_P(
    Table, CardFacts,
    testing::Values(
        FactsRow{"nothing_known", view(std::nullopt, std::nullopt, {}, {}, false),
                 {QStringLiteral("-"), QStringLiteral("Unassigned"), QString(), std::nullopt}},
        FactsRow{"created_by_when_the_creator_has_no_label", view(person(nullptr, " "), QStringLiteral("u-7"), {}, {}, false),
                 {QStringLiteral("u-7"), QStringLiteral("Unassigned"), QString(), std::nullopt}},
        FactsRow{"labels_joined_blank_ones_left_out",
                 view(person("Ada"), QStringLiteral("u-7"), {person("Bo"), person(nullptr, ""), person("Cy")},
                      {person("Di")}, true),
                 {QStringLiteral("Ada"), QStringLiteral("Bo\u3001Cy"), QStringLiteral("Di"),
                  QStringLiteral("12/1/2026 09:05")}}),
    [](const testing::TestParamInfo<FactsRow>& info) { return std::string(info.param.name); });

// Without a choice the heading names the menu, Status or Type; with one it shows the chosen label.
// The unclosed value is an option of this menu that covers three statuses, not a status an order
// carries.
TEST(FilterMenus, HeadingsAndOptions)
{
    const auto& t = l10n::AppL10n::of();
    EXPECT_EQ(client::workorderStatusMenuHeading(t, QStringLiteral("__UNCLOSED__")), QStringLiteral("Unclosed"));
    EXPECT_EQ(client::workorderStatusMenuHeading(t, std::nullopt), QStringLiteral("Status"));
    EXPECT_EQ(client::workorderStatusMenuHeading(t, QStringLiteral("WAIT_ACCEPTANCE")),
              QStringLiteral("Awaiting Acceptance"));
    EXPECT_EQ(client::workorderTypeMenuHeading(t, std::nullopt), QStringLiteral("Type"));
    EXPECT_EQ(client::workorderTypeMenuHeading(t, QStringLiteral("GENERAL")), QStringLiteral("General"));
    QStringList status;
    for (const auto& option : client::workorderStatusMenuOptions(t))
        status << option.value + QLatin1Char('=') + option.label;
    // Each option is written as value=label, so "=All" is the option with an empty value. The
    // sequence is checked too, with Unclosed first.
    EXPECT_EQ(status, (QStringList{"__UNCLOSED__=Unclosed", "=All", "OPEN=Open", "PROCESSING=Processing",
                                   "WAIT_ACCEPTANCE=Awaiting Acceptance", "CLOSED=Closed"}));
    QStringList types;
    for (const auto& option : client::workorderTypeMenuOptions(t))
        types << option.value;
    EXPECT_EQ(types, (QStringList{"", "GENERAL", "ALARM_PROCESSING", "DEVICE_MAINTENANCE", "INSTALLATION_DEBUGGING"}));
    // The way back from a menu value to a filter: the empty value of All becomes nullopt, which
    // puts no condition in the query.
    EXPECT_EQ(client::workorderFilterOf(QString()), std::nullopt);
}

// A header width and the number of groups expected side by side at that width.
struct WidthRow {
    int width;
    int groups;
};

class InfoGroups : public testing::TestWithParam<WidthRow> {};

TEST_P(InfoGroups, PerRowByWidth)
{
    EXPECT_EQ(client::workorderInfoGroupsPerRow(GetParam().width), GetParam().groups);
}

// Widths on both sides of each step: 439 gives one group and 440 two, 759 still two and 760 three.
// A width of 0 still gives one group, and 1200 gives no more than three.
INSTANTIATE_TEST_SUITE_P(Table, InfoGroups,
                         testing::Values(WidthRow{0, 1}, WidthRow{439, 1}, WidthRow{440, 2}, WidthRow{759, 2},
                                         WidthRow{760, 3}, WidthRow{1200, 3}));

}  // namespace
