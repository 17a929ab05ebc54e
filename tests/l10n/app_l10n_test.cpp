/*
 * Checks the text tables of the four interface languages and the way a locale or a language choice
 * leads to one of them. The first tests walk the shared rows, looking for gaps and for Chinese
 * left in the wrong column, and then compare each table's byName with its column. Fixed rows
 * repeat some texts literally, so a change in the shared rows is noticed. The last tests switch
 * the active language, which is global state, and end by setting English again.
 */
#include "base/l10n/app_l10n_lookup.h"
#include "base/l10n/app_l10n_scope.h"
#include "base/l10n/uikit_resources.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using l10n::AppL10n;
using l10n::Language;

// Expectations, not assertions, so one run reports every gap. The traditional column must be
// filled even where it equals the simplified one.
TEST(AppL10nTable, EveryTextHasAllFourForms)
{
    for (const auto& row : l10n::appL10nRows()) {
        const QString member = QString::fromUtf16(row.member);
        EXPECT_FALSE(QString::fromUtf16(row.en).isEmpty()) << member.toStdString() << " lacks English";
        EXPECT_FALSE(QString::fromUtf16(row.ru).isEmpty()) << member.toStdString() << " lacks Russian";
        EXPECT_FALSE(QString::fromUtf16(row.zh).isEmpty()) << member.toStdString() << " lacks simplified Chinese";
        EXPECT_FALSE(QString::fromUtf16(row.zhHk).isEmpty()) << member.toStdString() << " lacks traditional Chinese";
    }
}

// One Han character is enough. Digits and shared punctuation belong to no single script, so they
// do not count as Chinese.
bool holdsHan(const QString& text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Han)
            return true;
    }
    return false;
}

// A row copied into every column reads Chinese to an English or Russian user.
TEST(AppL10nTable, EnglishAndRussianFormsHoldNoChinese)
{
    for (const auto& row : l10n::appL10nRows()) {
        const QString member = QString::fromUtf16(row.member);
        EXPECT_FALSE(holdsHan(QString::fromUtf16(row.en))) << member.toStdString() << ": " << QString::fromUtf16(row.en).toStdString();
        EXPECT_FALSE(holdsHan(QString::fromUtf16(row.ru))) << member.toStdString() << ": " << QString::fromUtf16(row.ru).toStdString();
    }
}

TEST(AppL10nTable, EachTableAnswersEveryRowWithItsOwnForm)
{
    const l10n::AppL10nEn en;
    const l10n::AppL10nRu ru;
    const l10n::AppL10nZh zh;
    const l10n::AppL10nZhHk hk;
    for (const auto& row : l10n::appL10nRows()) {
        const auto member = QStringView(row.member);
        // The English table decides for all four: if a name is readable here but missing in
        // another table, the comparison below sees an empty optional and fails.
        if (!en.byName(member))
            continue;  // texts with parameters are not read by name
        EXPECT_EQ(en.byName(member), QString::fromUtf16(row.en));
        EXPECT_EQ(ru.byName(member), QString::fromUtf16(row.ru));
        EXPECT_EQ(zh.byName(member), QString::fromUtf16(row.zh));
        EXPECT_EQ(hk.byName(member), QString::fromUtf16(row.zhHk));
    }
}

// Holds the expected texts as literals, independent of the rows the tables are checked against
// above.
struct FixedRow {
    const char16_t* member;
    const char16_t* en;
    const char16_t* ru;
    const char16_t* zh;
    const char16_t* zhHk;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of FixedRow. Without
// it, a failure would print the struct's raw bytes instead of the member name.
void PrintTo(const FixedRow& row, std::ostream* os) { *os << QString::fromUtf16(row.member).toStdString(); }

class FixedNames : public testing::TestWithParam<FixedRow> {};

TEST_P(FixedNames, ReadableByNameInAllFourTables)
{
    const FixedRow& r = GetParam();
    EXPECT_EQ(l10n::AppL10nEn().byName(r.member), QString::fromUtf16(r.en));
    EXPECT_EQ(l10n::AppL10nRu().byName(r.member), QString::fromUtf16(r.ru));
    EXPECT_EQ(l10n::AppL10nZh().byName(r.member), QString::fromUtf16(r.zh));
    EXPECT_EQ(l10n::AppL10nZhHk().byName(r.member), QString::fromUtf16(r.zhHk));
}

// English gives "Path" for both path and paths, and "Point" for both pointP and points, while the
// other languages tell them apart, so the members cannot be merged by their English text. No name
// generator is given; tests are numbered from 0 in this order.
INSTANTIATE_TEST_SUITE_P(
    Fourteen, FixedNames,
    testing::Values(
        FixedRow{u"allChecked", u"All", u"Выбрать все", u"全选", u"全選"},
        FixedRow{u"cancel", u"Cancel", u"Отмена", u"取消", u"取消"},
        FixedRow{u"initialized", u"Initialized", u"Инициализировано", u"已初始化", u"已初始化"},
        FixedRow{u"uninitialized", u"Not inited", u"Не инициализировано", u"未初始化", u"未初始化"},
        FixedRow{u"path", u"Path", u"Маршрут", u"路径", u"路徑"},
        FixedRow{u"paths", u"Path", u"Маршруты обхода", u"巡航路径", u"巡航路徑"},
        FixedRow{u"pathSelect", u"Select Path", u"Выберите маршрут обхода", u"请选择巡航路径", u"請選擇巡航路徑"},
        FixedRow{u"pointP", u"Point", u"Точка", u"点位", u"點位"},
        FixedRow{u"points", u"Point", u"Точки обхода", u"巡航点", u"巡航點"},
        FixedRow{u"pointSelect", u"Select Point", u"Выберите точку обхода", u"请选择巡航点", u"請選擇巡航點"},
        FixedRow{u"selectCruiseTarget", u"Select Target", u"Выберите маршрут обхода, точку обхода и мишени для отладки",
                 u"选择巡航路径、巡航点和需要调试的标靶", u"選擇巡航路徑、巡航點和需要調試的標靶"},
        FixedRow{u"selected", u"Selected", u"Выбрано", u"已选择", u"已選擇"},
        FixedRow{u"targetTesting", u"Testing", u"Отладка мишени", u"标靶调试", u"標靶調試"},
        FixedRow{u"test", u"Test", u"Отладка", u"调试", u"調試"}));

// A text that takes a value, such as pageNotReady, gives the same empty answer as an unknown name,
// so a caller of byName cannot tell the two apart.
TEST(AppL10nTable, UnknownNamesAndTextsWithValuesAreNotReadByName)
{
    EXPECT_FALSE(l10n::AppL10nEn().byName(u"nothing").has_value());
    EXPECT_FALSE(l10n::AppL10nEn().byName(u"pageNotReady").has_value());
}

// The value passed in is itself the placeholder: it must come out untouched, which shows that
// inserted text is not searched again.
TEST(AppL10nTable, ValuesFillTheirPlaceholdersOnce)
{
    EXPECT_EQ(l10n::AppL10nEn().pageNotReady(QStringLiteral("{page}")), QStringLiteral("{page} is not available yet"));
    EXPECT_EQ(l10n::AppL10nZhHk().pageNotReady(QStringLiteral("A")), QStringLiteral("A 暫未開放"));
}

struct LookupRow {
    const char* locale;
    const char* table;
};

void PrintTo(const LookupRow& row, std::ostream* os) { *os << row.locale; }

class Lookup : public testing::TestWithParam<LookupRow> {};

// Among the Chinese locales only the Hong Kong region selects zh_HK. The script does not decide:
// zh_Hant and zh_TW both lead to zh.
TEST_P(Lookup, ChoosesTheTable)
{
    EXPECT_EQ(l10n::lookupAppL10n(QLocale(QString::fromLatin1(GetParam().locale)))->localeName(),
              QString::fromLatin1(GetParam().table));
}

INSTANTIATE_TEST_SUITE_P(Locales, Lookup,
                         testing::Values(LookupRow{"zh_CN", "zh"}, LookupRow{"zh_HK", "zh_HK"},
                                         LookupRow{"zh_Hant_HK", "zh_HK"}, LookupRow{"zh_TW", "zh"},
                                         LookupRow{"zh_Hant", "zh"}, LookupRow{"zh", "zh"}, LookupRow{"en_US", "en"},
                                         LookupRow{"en_GB", "en"}, LookupRow{"ru_RU", "ru"}));

// An unsupported locale is treated in two ways: lookupAppL10n throws, while matchSupportedLocale
// falls back to English. A locale from outside therefore has to be matched or checked before the
// lookup. A match keeps the region only for Hong Kong; zh_CN comes back as plain zh.
TEST(Lookup, OtherLanguagesAreRefusedAndMatchEnglish)
{
    const QLocale german(QStringLiteral("de_DE"));
    EXPECT_FALSE(l10n::isSupported(german));
    EXPECT_TRUE(l10n::isSupported(QLocale(QStringLiteral("zh_TW"))));
    EXPECT_THROW((void)l10n::lookupAppL10n(german), std::invalid_argument);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(l10n::matchSupportedLocale(german), (l10n::SupportedLocale{QStringLiteral("en"), {}}));
    EXPECT_EQ(l10n::matchSupportedLocale(QLocale(QStringLiteral("zh_HK"))),
              (l10n::SupportedLocale{QStringLiteral("zh"), QStringLiteral("HK")}));
    EXPECT_EQ(l10n::matchSupportedLocale(QLocale(QStringLiteral("zh_CN"))),
              (l10n::SupportedLocale{QStringLiteral("zh"), {}}));
}

// languageIndex must equal the position in kLanguages, so reordering that list changes the index
// of a language. Labels are each language's own name, except that both Chinese labels are in
// simplified characters.
TEST(LanguageEnum, PositionsLocalesAndLabels)
{
    // Asserted because the loop below reads positions 0 to 3.
    ASSERT_EQ(l10n::kLanguages.size(), 4u);
    const std::array<const char16_t*, 4> labels = {u"简体中文", u"繁体中文", u"English", u"Русский"};
    const std::array<const char*, 4> tables = {"zh", "zh_HK", "en", "ru"};
    for (int i = 0; i < 4; ++i) {
        const Language l = l10n::kLanguages[static_cast<std::size_t>(i)];
        EXPECT_EQ(l10n::languageIndex(l), i);
        EXPECT_EQ(l10n::languageLabel(l), QString::fromUtf16(labels[static_cast<std::size_t>(i)]));
        EXPECT_EQ(l10n::tableForLanguage(l)->localeName(), QString::fromLatin1(tables[static_cast<std::size_t>(i)]));
    }
}

// The traditional table answers with the simplified text for kitWeek but has a form of its own for
// confirm.
TEST(TraditionalTable, FallsBackToSimplifiedWhereTheFormsAgree)
{
    EXPECT_EQ(l10n::AppL10nZhHk().cancel(), QStringLiteral("取消"));
    EXPECT_EQ(l10n::AppL10nZhHk().kitWeek(), l10n::AppL10nZh().kitWeek());
    EXPECT_EQ(l10n::AppL10nZhHk().confirm(), QStringLiteral("確定"));
}

// Weekdays and months count from 1: weekday 7 is Sunday and month 12 is December, while month 13
// gives an empty text instead of failing. The year suffix carries its own leading space, and in
// English it is nothing but that space.
TEST(KitTexts, FollowTheActiveLanguage)
{
    l10n::activateLanguage(Language::ru_RU);
    EXPECT_EQ(l10n::IntlResourceDelegate::weekdayShort(7), QStringLiteral("Вс"));
    EXPECT_EQ(l10n::IntlResourceDelegate::monthName(1), QStringLiteral("Январь"));
    EXPECT_EQ(l10n::IntlResourceDelegate::yearSuffix(), QStringLiteral(" г."));
    EXPECT_EQ(l10n::IntlResourceDelegate::monthName(13), QString());
    l10n::activateLanguage(Language::zh_HK);
    EXPECT_EQ(l10n::IntlResourceDelegate::monthName(12), QStringLiteral("12 月"));
    EXPECT_EQ(l10n::IntlResourceDelegate::switchOff(), QStringLiteral("關"));
    EXPECT_EQ(l10n::IntlResourceDelegate::yearSuffix(), QStringLiteral(" 年"));
    // English comes last on purpose of the checks below, and it also leaves later tests with
    // English active, since the choice outlives this test.
    l10n::activateLanguage(Language::en_US);
    EXPECT_EQ(l10n::IntlResourceDelegate::yearSuffix(), QStringLiteral(" "));
    EXPECT_EQ(l10n::IntlResourceDelegate::hour(), QStringLiteral("h"));
}

// The box is built after the language is set, so its buttons are created with Russian texts. A new
// widget takes the application's default locale, which shows that activateLanguage sets that as
// well.
TEST(KitTexts, StandardDialogButtonsSpeakTheActiveLanguage)
{
    l10n::activateLanguage(Language::ru_RU);
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("ОК"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(QWidget().locale(), QLocale(QLocale::Russian, QLocale::Russia));
    l10n::activateLanguage(Language::zh_HK);
    EXPECT_EQ(QWidget().locale(), QLocale(QLocale::Chinese, QLocale::HongKong));
    // Puts English back for whatever test runs next in the same process.
    l10n::activateLanguage(Language::en_US);
}

}  // namespace
