// The App names an instrument's database folder after its id and the library checks
// a sync's instrument against that name: both must turn every id into the same
// name, by their own code (the library has no Qt).

#include "base/safe_path.h"
#include "job_roots.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace native_test {
namespace {

struct IdCase {
    std::string id;  // UTF-8
    std::optional<std::string> folder;
};

void PrintTo(const IdCase& c, std::ostream* os) { *os << '"' << c.id << '"'; }

class FolderNames : public testing::TestWithParam<IdCase> {};

TEST_P(FolderNames, AreTheSameByTheAppsRuleAndTheLibrarys)
{
    const auto byApp = client::safePathSegment(QString::fromStdString(GetParam().id));
    const auto byLibrary = wydata::safeSegment(GetParam().id);
    EXPECT_EQ(byApp ? std::optional(byApp->toStdString()) : std::nullopt, GetParam().folder);
    EXPECT_EQ(byLibrary, GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Ids, FolderNames,
                         testing::Values(IdCase{"WY0001", "WY0001"}, IdCase{"x.y_z-1", "x.y_z-1"},
                                         IdCase{"WY/2", "WY%2F2"}, IdCase{"a b", "a%20b"},
                                         IdCase{"100%", "100%25"}, IdCase{"a\\b", "a%5Cb"},
                                         IdCase{"\xE6\x97\xA5", "%E6%97%A5"}, IdCase{"..x", "..x"},
                                         IdCase{"", std::nullopt}, IdCase{".", std::nullopt},
                                         IdCase{"..", std::nullopt}, IdCase{"/etc", std::nullopt}));

}  // namespace
}  // namespace native_test
