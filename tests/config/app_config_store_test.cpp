/*
 * Follows the settings record between its stored JSON text and the values the App uses. A test
 * puts text under app-config, AppConfigCao reads it with a given system locale, and
 * AppConfig::fromPo turns positions into fonts, colours, modes and languages. With no record, or
 * one that cannot be read, the locale picks the language and the other fields take their defaults.
 * Reading never writes in these tests. The last tests cover copying, the way back to a record and
 * the text form.
 */
#include "base/config/app_config.h"
#include "base/config/app_config_cao.h"
#include "base/config/app_config_po.h"
#include "base/json.h"
#include "support/log_capture.h"
#include "support/temp_roots.h"

#include <gtest/gtest.h>

namespace {

using app::AppConfig;
using app::AppConfigCao;
using app::AppConfigPo;
using app::ThemeColor;
using app::ThemeMode;
using l10n::Language;

// Runs the whole reading path in one step. The locale is passed in so that the seeded language
// does not depend on the machine the tests run on.
AppConfig readStored(client::PreferenceStore& store, const QLocale& system = QLocale(QStringLiteral("en_US")))
{
    AppConfigCao cao(store, system);
    return AppConfig::fromPo(cao.read());
}

TEST(AppConfigPo, WritesAllNineKeysInOrderAsCompactJson)
{
    AppConfigPo po;
    po.themeModeIndex = 1;
    po.languageIndex = 2;
    po.advancedMode = true;
    // The text is compared as a whole, so the order of the keys, the missing spaces and the null
    // for an unset flag are all fixed by it. The fields not set above show the defaults: font 1
    // and colour 4.
    EXPECT_EQ(client::json::dumpString(po.toJson()),
              QStringLiteral(R"({"showBackGround":false,"showOverlayTool":false,"showPerformanceOverlay":false,)"
                             R"("fontFamilyIndex":1,"themeColorIndex":4,"themeModeIndex":1,"languageIndex":2,)"
                             R"("debugMode":null,"advancedMode":true})"));
}

TEST(AppConfigStore, ARecordWithOnlyTheLanguageTakesTheDefaults)
{
    support::TempPreferences prefs;
    ASSERT_TRUE(prefs.store->setString(QStringLiteral("app-config"), QStringLiteral(R"({"languageIndex":2})")));
    // The system locale is Russian on purpose: the result en_US, position 2, shows that a stored
    // language wins over the seed.
    const AppConfig c = readStored(*prefs.store, QLocale(QStringLiteral("ru_RU")));
    EXPECT_EQ(c.language, Language::en_US);
    // These are the defaults of the record, which differ from AppConfig::initial(): that one has
    // another font and its background switched on.
    EXPECT_EQ(c.fontFamily, QStringLiteral("ComicNeue"));
    EXPECT_EQ(c.themeColor, ThemeColor::blue);
    EXPECT_EQ(c.themeMode, ThemeMode::system);
    EXPECT_FALSE(c.showBackGround);
    EXPECT_FALSE(c.showOverlayTool);
    EXPECT_FALSE(c.showPerformanceOverlay);
    EXPECT_FALSE(c.debugMode.has_value());
    EXPECT_FALSE(c.advancedMode.has_value());
}

TEST(AppConfigStore, AFullRecordIsReadFieldByField)
{
    support::TempPreferences prefs;
    // Each value differs from what a missing field would give, for example font 5 instead of 1 and
    // colour 7 instead of 4, so a field that is skipped shows up as a failure.
    ASSERT_TRUE(prefs.store->setString(
        QStringLiteral("app-config"),
        QStringLiteral(R"({"showBackGround":true,"showOverlayTool":true,"showPerformanceOverlay":true,)"
                       R"("fontFamilyIndex":5,"themeColorIndex":7,"themeModeIndex":2,"languageIndex":3,)"
                       R"("debugMode":true,"advancedMode":false})")));
    const AppConfig c = readStored(*prefs.store);
    EXPECT_EQ(c.fontFamily, QStringLiteral("Neucha"));
    EXPECT_EQ(c.themeColor, ThemeColor::dark);
    EXPECT_EQ(c.themeMode, ThemeMode::dark);  // the stored mode is applied
    EXPECT_EQ(c.language, Language::ru_RU);
    EXPECT_TRUE(c.showBackGround && c.showOverlayTool && c.showPerformanceOverlay);
    EXPECT_EQ(c.debugMode, std::optional<bool>(true));
    // A stored false is a value of its own and must not be read as unset.
    EXPECT_EQ(c.advancedMode, std::optional<bool>(false));
}

TEST(AppConfigStore, NullAndMissingFlagsBothStayUnset)
{
    for (const char* text : {R"({"debugMode":null,"advancedMode":null})", "{}"}) {
        support::TempPreferences prefs;
        ASSERT_TRUE(prefs.store->setString(QStringLiteral("app-config"), QString::fromUtf8(text)));
        const AppConfig c = readStored(*prefs.store);
        EXPECT_FALSE(c.debugMode.has_value()) << text;
        EXPECT_FALSE(c.advancedMode.has_value()) << text;
    }
}

// A record that cannot be read starts with the defaults and the seeded language,
// says so once, and stays stored until the next switch.
class UnreadableRecord : public testing::TestWithParam<const char*> {};

TEST_P(UnreadableRecord, StartsWithTheDefaultsAndWarnsOnce)
{
    support::TempPreferences prefs;
    const QString text = QString::fromUtf8(GetParam());
    ASSERT_TRUE(prefs.store->setString(QStringLiteral("app-config"), text));
    support::LogCapture logs;
    const AppConfig c = readStored(*prefs.store, QLocale(QStringLiteral("ru_RU")));
    // The expected value is a default record with language 3, ru_RU, which is what the Russian
    // system locale seeds. One bad field costs the whole record, not just that field.
    EXPECT_EQ(c, AppConfig::fromPo(AppConfigPo{.languageIndex = 3}));
    EXPECT_EQ(logs.texts().filter(QStringLiteral("app-config unreadable")).size(), 1) << logs.joined().toStdString();
    // The text must be the very one stored before: reading does not repair or replace it.
    EXPECT_EQ(prefs.store->getString(QStringLiteral("app-config")), text);
}

// The positions are each one past an end: fonts run from 0 to 5, colours to 7, languages to 3 and
// theme modes to 2. The types are strict as well: 1.0 and 1e0 equal one but are not written as
// integers, true is no position and 0 is no flag. A list is valid JSON but not a record.
INSTANTIATE_TEST_SUITE_P(BadIndexWrongTypeNotJson, UnreadableRecord,
                         testing::Values(R"({"fontFamilyIndex":6})", R"({"fontFamilyIndex":-1})",
                                         R"({"themeColorIndex":8})", R"({"languageIndex":4})",
                                         R"({"themeModeIndex":3})", R"({"showBackGround":"true"})",
                                         R"({"fontFamilyIndex":1.0})", R"({"fontFamilyIndex":1e0})",
                                         R"({"languageIndex":true})", R"({"debugMode":0})", "[]", "not json", ""));

struct SeedRow {
    const char* systemLocale;
    Language expected;
};

// GoogleTest finds this by the type of its argument and uses it to print the parameter; without it
// a row would appear as raw bytes.
void PrintTo(const SeedRow& row, std::ostream* os) { *os << row.systemLocale; }

class LocaleSeeding : public testing::TestWithParam<SeedRow> {};

TEST_P(LocaleSeeding, PicksTheLanguageAndStoresNothing)
{
    support::TempPreferences prefs;
    const AppConfig c = readStored(*prefs.store, QLocale(QString::fromLatin1(GetParam().systemLocale)));
    EXPECT_EQ(c.language, GetParam().expected);
    // The seeded language is not saved, so as long as nothing is stored a change of the system
    // locale changes the language too.
    EXPECT_FALSE(prefs.store->contains(QStringLiteral("app-config")));
}

// Chinese gives zh_CN except for zh_HK itself, so zh_TW and zh_SG land there too. English and
// Russian go by the language, as en_GB shows, and languages without a translation here, such as
// de_DE, also end at zh_CN.
INSTANTIATE_TEST_SUITE_P(SystemLocales, LocaleSeeding,
                         testing::Values(SeedRow{"zh_HK", Language::zh_HK}, SeedRow{"zh_TW", Language::zh_CN},
                                         SeedRow{"zh_SG", Language::zh_CN}, SeedRow{"zh", Language::zh_CN},
                                         SeedRow{"zh_CN", Language::zh_CN}, SeedRow{"en_GB", Language::en_US},
                                         SeedRow{"en", Language::en_US}, SeedRow{"ru_RU", Language::ru_RU},
                                         SeedRow{"de_DE", Language::zh_CN}, SeedRow{"he_IL", Language::zh_CN}));

TEST(AppConfig, CopyWithKeepsWhatIsNotGivenAndNeverUnsetsAFlag)
{
    // A field left out of the argument means keep the old value. For a flag that is the same as
    // unset, so copyWith has no way to turn a set flag back to unset.
    AppConfig c = AppConfig::initial().copyWith({.debugMode = true});
    const AppConfig copy = c.copyWith({.fontFamily = QStringLiteral("Inconsolata")});
    EXPECT_EQ(copy.debugMode, std::optional<bool>(true));
    EXPECT_EQ(copy.fontFamily, QStringLiteral("Inconsolata"));
    EXPECT_EQ(copy.showBackGround, c.showBackGround);
    EXPECT_EQ(copy.copyWith({}), copy);
}

// The initial font is not in the list of fonts and has no position, so position 1 is written.
// Reading that record back gives ComicNeue, not the initial font.
TEST(AppConfig, AFontOutsideTheListIsStoredAsTheReadersDefault)
{
    EXPECT_EQ(AppConfig::initial().fontFamily, QStringLiteral("宋体"));
    EXPECT_EQ(AppConfig::initial().toAppConfigPo().fontFamilyIndex, 1);
}

TEST(AppConfig, TextFormPrintsUnsetFlagsAsNull)
{
    EXPECT_EQ(AppConfig::initial().copyWith({.advancedMode = false}).toString(),
              QStringLiteral("AppState{fontFamily: 宋体, themeColor: ThemeColor.blue, showBackGround: true, "
                             "showPerformanceOverlay: false, debugMode: null, advancedMode: false}"));
}

}  // namespace
