/*
 * Compares the filter built from a work-order search with exact JSON text, so the order of members
 * and of conditions counts. Text, status and type contribute at most one condition each: with none
 * there is no filter, a single one stands alone, and several are joined under "and" in that order.
 * Blank values count as not given.
 */
#include "cloud/service/workorder_filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace cloud;
using client::Json;

struct FilterCase {
    const char* name;
    WorkorderSearch search;
    std::optional<std::string> filter;  // exact JSON text; none for no filter
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class BuildsFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(BuildsFilter, Conditions)
{
    const auto& c = GetParam();
    const auto filter = workorderFilter(c.search);
    if (!c.filter) {
        // The streamed part is evaluated only if the check fails, so the filter is dereferenced
        // only when there is one.
        EXPECT_FALSE(filter) << client::json::dump(*filter).toStdString();
        return;
    }
    ASSERT_TRUE(filter);
    EXPECT_EQ(client::json::dump(*filter).toStdString(), *c.filter);
}

QString q(const char* text) { return QString::fromUtf8(text); }
QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

// Search text is looked for in three fields and keeps its surrounding blanks.
const char kContains[] = R"({"$type":"or","$body":[{"$type":"contains","name":"title","value":" crack "},)"
                         R"({"$type":"contains","name":"description","value":" crack "},)"
                         R"({"$type":"contains","name":"id","value":" crack "}]})";

// A search is filled by position: text, single status, status list, type. In list_wins_over_status
// the blank entry is dropped and OPEN remains, so CLOSED is ignored and no "or" is needed around
// one value. A list with nothing left gives way to the single status.
const FilterCase kFilters[] = {
    {"nothing_given", {}, std::nullopt},
    {"only_blanks", {q("  "), q(" "), list({" ", ""}), q("\t")}, std::nullopt},
    {"only_a_type", {std::nullopt, std::nullopt, std::nullopt, q("GENERAL")},
     R"({"$type":"eq","name":"workorderType","value":"GENERAL"})"},
    {"text_kept_untrimmed", {q(" crack ")}, kContains},
    {"text_and_two_statuses", {q(" crack "), std::nullopt, list({"OPEN", "PROCESSING"})},
     (std::string(R"({"$type":"and","$body":[)") + kContains
      + R"(,{"$type":"or","$body":[{"$type":"eq","name":"status","value":"OPEN"},)"
        R"({"$type":"eq","name":"status","value":"PROCESSING"}]}]})")},
    {"blank_list_falls_back_to_status", {std::nullopt, q("CLOSED"), list({"  "})},
     R"({"$type":"eq","name":"status","value":"CLOSED"})"},
    {"list_wins_over_status", {std::nullopt, q("CLOSED"), list({"", "OPEN"})},
     R"({"$type":"eq","name":"status","value":"OPEN"})"},
    {"empty_list_falls_back_to_status", {std::nullopt, q("CLOSED"), list({})},
     R"({"$type":"eq","name":"status","value":"CLOSED"})"},
    {"status_and_type_in_order", {std::nullopt, q("OPEN"), std::nullopt, q("ALARM_PROCESSING")},
     R"({"$type":"and","$body":[{"$type":"eq","name":"status","value":"OPEN"},)"
     R"({"$type":"eq","name":"workorderType","value":"ALARM_PROCESSING"}]})"},
};

INSTANTIATE_TEST_SUITE_P(Searches, BuildsFilter, testing::ValuesIn(kFilters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
