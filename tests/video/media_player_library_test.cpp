// The players come from the video engine's library, loaded on the first player; a
// library that cannot be had leaves silent players and one console line saying why.

#include "base/app_module.h"
#include "services/media_player_library.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaPlayerLibrary, TheEngineIsLoadedFromBesideTheApp)
{
    client::LibraryMediaPlayers players;
    const auto player = players.create();
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->renderer(), nullptr);
    EXPECT_TRUE(players.error().isEmpty()) << players.error().toStdString();
}

TEST(MediaPlayerLibrary, AMissingLibraryGivesSilentPlayersAndSaysSoOnce)
{
    support::ConsoleCapture console;
    client::LibraryMediaPlayers players(QStringLiteral("libquorvane_absent.so"));
    const auto first = players.create();
    const auto second = players.create();
    // Taken after both players are made, so that a second report from the second create() would be
    // counted.
    const QString printed = console.take();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->renderer(), nullptr);
    // A silent player can still be asked for its state; callers need no null check for the player,
    // only for its renderer.
    EXPECT_FALSE(first->playing());
    EXPECT_EQ(printed.count(QStringLiteral("The video page cannot play: ")), 1) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("libquorvane_absent.so"))) << printed.toStdString();
}

// The rows cover three outcomes: file and entry point both there, no such file, and a file that
// lacks the entry point. The two failures must give different texts.
struct ModuleRow {
    const char* name;
    const char* file;
    const char* entry;
    bool found;
    const char* errorPart;
};

// GoogleTest finds this by overload and prints the row's name in place of the struct's raw bytes.
void PrintTo(const ModuleRow& row, std::ostream* os) { *os << row.name; }

class AppModuleEntry : public testing::TestWithParam<ModuleRow> {};

TEST_P(AppModuleEntry, ResolvesOrSaysWhy)
{
    const ModuleRow& row = GetParam();
    client::AppModule module(QString::fromLatin1(row.file), row.entry);
    using Entry = void();
    // Only whether the entry point resolves is tested. It is never called, so the plain void()
    // signature is enough.
    const bool found = module.entry<Entry>() != nullptr;
    EXPECT_EQ(found, row.found);
    EXPECT_TRUE(module.error().contains(QString::fromLatin1(row.errorPart))) << module.error().toStdString();
    // Holds for the failing rows as well: the path is built from the app's library folder whether
    // or not the file exists there.
    EXPECT_TRUE(module.path().startsWith(client::AppModule::appLibraryFolder() + QLatin1Char('/')));
}

INSTANTIATE_TEST_SUITE_P(
    Modules, AppModuleEntry,
    testing::Values(ModuleRow{"present", client::kMediaModuleFile, client::kMediaModuleEntry, true, ""},
                    ModuleRow{"missingFile", "libquorvane_absent.so", client::kMediaModuleEntry, false,
                              "could not be loaded"},
                    ModuleRow{"missingEntry", client::kMediaModuleFile, "no_such_entry", false, "has no entry point"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
