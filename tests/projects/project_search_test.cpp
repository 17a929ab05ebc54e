// The project list's search over name, stored type, type label and location.

#include "base/l10n/app_l10n_lookup.h"
#include "services/project/project_info.h"
#include "services/project/project_search.h"

#include <gtest/gtest.h>

namespace {

// The type and location stay optional, so a project without either can stand in the same list as
// complete ones.
client::ProjectInfo project(const char* id, const char* name, std::optional<QString> type,
                            std::optional<QString> location = std::nullopt)
{
    client::ProjectInfo p{cloud::AssetId(QString::fromLatin1(id)), QString::fromUtf8(name)};
    p.monitoringType = std::move(type);
    p.location = std::move(location);
    return p;
}

TEST(ProjectSearch, FindsNameTypeLabelAndLocation)
{
    const auto english = l10n::lookupAppL10n(QLocale(QStringLiteral("en_US")));
    // Projects 1 to 3 each meet "bridge" by another route: the stored code, the English label of a
    // Chinese stored type, and the location alone. Project 4 has a type that is no known code, and
    // project 5 has no text at all.
    const QList<client::ProjectInfo> projects{
        project("1", "North Works", QStringLiteral("BRIDGE")),
        project("2", "Harbour", QStringLiteral("桥梁")),
        project("3", "Deep pit", QStringLiteral("FOUNDATION_PIT"), QStringLiteral("Bridge Street")),
        project("4", "Old mine", QStringLiteral("Quarry")),
        project("5", "", std::nullopt),
    };
    // Ids are expected in list order. A blank search keeps the whole list, and " BRIDGE " shows
    // that outer spaces and case do not count.
    const std::pair<const char*, QStringList> cases[] = {
        {"", {"1", "2", "3", "4", "5"}},
        {"   ", {"1", "2", "3", "4", "5"}},
        {"bridge", {"1", "2", "3"}},
        {" BRIDGE ", {"1", "2", "3"}},
        {"foundation", {"3"}},
        {"pit", {"3"}},
        {"quarry", {"4"}},
        {"桥", {"2"}},
        {"works", {"1"}},
        {"nothing", {}},
    };
    for (const auto& [search, ids] : cases) {
        QStringList found;
        for (const auto& p : client::filterProjects(projects, QString::fromUtf8(search), *english))
            found << p.id.id();
        EXPECT_EQ(found, ids) << search;
    }
    // The word occurs in none of the project's stored texts, so only its label in the language
    // passed in can match.
    const auto russian = l10n::lookupAppL10n(QLocale(QStringLiteral("ru_RU")));
    EXPECT_TRUE(client::projectMatchesSearch(projects[1], QStringLiteral("мост"), *russian));
}

}  // namespace
