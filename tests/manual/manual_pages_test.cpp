// The manual and the two policy pages over an asset folder of the test's own: which
// manual a language reads, picture sizes and where pictures may come from, the zoom
// view, and what a missing asset shows and logs.

#include "base/l10n/app_l10n_scope.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "ui/components/app_bar.h"
#include "ui/components/modal_overlay.h"
#include "ui/pages/manual/image_zoom_view.h"
#include "ui/pages/manual/manual_browser.h"
#include "ui/pages/manual/manual_images.h"
#include "ui/pages/manual/manual_page.h"
#include "ui/pages/manual/privacy_policy_page.h"
#include "ui/pages/manual/term_of_service_page.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using client::manualAsset;
using client::manualImageKey;
using client::manualImageWidth;

// One row of the language table: `name` becomes part of the test's name, `locale` goes into the
// lookup, and `asset` is the path that must come back.
struct LocaleRow {
    const char* name;
    QLocale locale;
    const char* asset;
};

// Googletest finds this by argument-dependent lookup and prints the row's name when a case fails,
// in place of the raw bytes of the struct.
void PrintTo(const LocaleRow& row, std::ostream* os) { *os << row.name; }

class ManualChoice : public testing::TestWithParam<LocaleRow> {};

// The lookup is checked on its own here, without a page; the Hong Kong page test below covers the
// same choice through the widget.
TEST_P(ManualChoice, TraditionalChineseReadsItsOwnManual)
{
    EXPECT_EQ(manualAsset(GetParam().locale), QString::fromLatin1(GetParam().asset));
}

// Paths are relative to the asset folder's root, the same form the fixture passes to `write` and
// `remove`, so the page tests reuse both constants.
constexpr const char* kTr = "assets/manual/manual-tr.md";
constexpr const char* kMain = "assets/manual/manual.md";

// Region counts as well as script: Chinese for Hong Kong reads the traditional manual even when
// the locale names the simplified script. The language must still be Chinese, so English in Hong
// Kong gets the main manual, as does Chinese for Singapore. The lambda at the end turns each row's
// name into the test suffix, so names must be unique and hold nothing but letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Locales, ManualChoice,
    testing::Values(LocaleRow{"hongKong", l10n::languageLocale(l10n::Language::zh_HK), kTr},
                    LocaleRow{"simplified", l10n::languageLocale(l10n::Language::zh_CN), kMain},
                    LocaleRow{"english", l10n::languageLocale(l10n::Language::en_US), kMain},
                    LocaleRow{"russian", l10n::languageLocale(l10n::Language::ru_RU), kMain},
                    LocaleRow{"taiwan", QLocale(QLocale::Chinese, QLocale::Taiwan), kTr},
                    LocaleRow{"hantScriptMacau", QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Macau), kTr},
                    LocaleRow{"hansScriptHongKong", QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::HongKong), kTr},
                    LocaleRow{"singapore", QLocale(QLocale::Chinese, QLocale::Singapore), kMain},
                    LocaleRow{"englishHongKong", QLocale(QLocale::English, QLocale::HongKong), kMain}),
    [](const testing::TestParamInfo<LocaleRow>& info) { return std::string(info.param.name); });

struct KeyRow {
    const char* source;
    // An empty optional means the source is refused, which is distinct from a key that names a
    // file that isn't there.
    std::optional<QString> key;
};

void PrintTo(const KeyRow& row, std::ostream* os) { *os << row.source; }

class ManualImageKeys : public testing::TestWithParam<KeyRow> {};

// The key is worked out from the text of the source alone; no asset folder exists in this test, so
// a row passes or fails without any file being looked up.
TEST_P(ManualImageKeys, StayInsideTheManualFolder)
{
    EXPECT_EQ(manualImageKey(QString::fromUtf8(GetParam().source)), GetParam().key) << GetParam().source;
}

// Dot segments are resolved before the folder check: `images/../c.png` steps up once and is still
// inside the manual's folder, so it gets a key, while `images/../../pp.md` steps up twice and is
// refused. Sources that name the folder itself, absolute paths, backslash paths and anything with
// a scheme or resource prefix get no key either.
INSTANTIATE_TEST_SUITE_P(
    Sources, ManualImageKeys,
    testing::Values(KeyRow{"images/a.png", QStringLiteral("assets/manual/images/a.png")},
                    KeyRow{"images/./50/b.png", QStringLiteral("assets/manual/images/50/b.png")},
                    KeyRow{"images/../c.png", QStringLiteral("assets/manual/c.png")},
                    KeyRow{"../tos.md", std::nullopt}, KeyRow{"images/../../pp.md", std::nullopt},
                    KeyRow{"..", std::nullopt}, KeyRow{".", std::nullopt}, KeyRow{"", std::nullopt},
                    KeyRow{"/etc/passwd", std::nullopt}, KeyRow{"..\\..\\x.png", std::nullopt},
                    KeyRow{"http://127.0.0.1/x.png", std::nullopt}, KeyRow{"file:///etc/hosts", std::nullopt},
                    KeyRow{":/assets/pp.md", std::nullopt}, KeyRow{"qrc:/assets/pp.md", std::nullopt}));

// A picture gets the window's width less 104, or half the window less 104 when its path has the
// folder `50`: 1000 - 104 = 896 and 500 - 104 = 396. The folder must match as a whole, so `500`
// counts as full width. At 150 the half width would be 75 - 104 = -29, and the result stops at 1
// instead of going negative.
TEST(ManualImageWidth, FollowsTheWindow)
{
    EXPECT_EQ(manualImageWidth(QStringLiteral("images/50/a.png"), 1000), 396);
    EXPECT_EQ(manualImageWidth(QStringLiteral("images/a.png"), 1000), 896);
    EXPECT_EQ(manualImageWidth(QStringLiteral("images/500/a.png"), 1000), 896);
    EXPECT_EQ(manualImageWidth(QStringLiteral("images/50/a.png"), 150), 1);
}

// An asset folder of the test's own, and a window 1000 pixels wide to show a page in.
class DocumentPages : public testing::Test {
protected:
    // Members are built before this body runs, so the temporary folder, the window and the log
    // capture are ready for it. Every test starts from a complete set of assets and takes away
    // what it wants missing.
    DocumentPages()
    {
        write("assets/tos.md", "# Terms\n\nUse it well.\n");
        write("assets/pp.md", "# Privacy\n\nNothing leaves loopback.\n");
        // The two pictures differ in shape, 2:1 and 1:2, so the sizes expected later show that
        // height follows from width by the picture's own ratio.
        QImage wide(400, 200, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        QImage tall(100, 200, QImage::Format_RGB32);
        tall.fill(Qt::red);
        // `QImage::save` doesn't create folders, so the path must exist before the pictures are
        // saved.
        QDir(_root.path()).mkpath(QStringLiteral("assets/manual/images/50"));
        wide.save(_root.filePath(QStringLiteral("assets/manual/images/wide.png")));
        tall.save(_root.filePath(QStringLiteral("assets/manual/images/50/tall.png")));
        // Beside the manual's folder: never to be shown.
        wide.save(_root.filePath(QStringLiteral("assets/outside.png")));
        // The text mixes two pictures from inside the folder with one that steps out of it; the
        // last must stay unloaded even though the file exists.
        write("assets/manual/manual.md",
              "# Manual\n\n![wide](images/wide.png)\n\n![tall](images/50/tall.png)\n\n"
              "![outside](../outside.png)\n\n[site](http://127.0.0.1:9/)\n");
        write("assets/manual/manual-tr.md", "# 手冊\n");
        window.resize(1000, 700);
        // `show` adds its pages through this layout, so it has to be in place before the first
        // call.
        new QVBoxLayout(&window);
        window.show();
    }

    // The active language outlives a test, so it's put back here; otherwise the Hong Kong test
    // would leave later ones in the wrong language if it stopped early. The window and its pages
    // are still alive at this point, as members go after this body.
    ~DocumentPages() override { l10n::activateLanguage(l10n::Language::en_US); }

    // `ASSERT_TRUE` needs a function returning void and leaves just this helper on failure: the
    // test is marked failed, but the caller carries on.
    void write(const char* key, const char* text)
    {
        const QString path = _root.filePath(QString::fromLatin1(key));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void remove(const char* key) { ASSERT_TRUE(QFile::remove(_root.filePath(QString::fromLatin1(key)))); }

    [[nodiscard]] shell::AssetStore assets() const { return shell::AssetStore(_root.path()); }

    // Shows `page` in the window and waits for its text.
    template <typename Page>
    Page* show(Page* page)
    {
        // Adding the page to the layout makes the window its parent, so the window deletes it and
        // tests hold a plain pointer. The loading check must come before any event is processed,
        // since it expects the text to arrive later and not during construction. The extra round
        // of events after the wait lets layout and picture sizes settle before a test reads them.
        window.layout()->addWidget(page);
        EXPECT_TRUE(page->loading());
        EXPECT_TRUE(support::waitUntil([page] { return !page->loading(); }));
        support::processEvents();
        return page;
    }

    // Members are destroyed in reverse order, so the window and the pages in it are gone before
    // the folder they read from is deleted.
    QTemporaryDir _root;
    QWidget window;
    support::LogCapture capture;
};

TEST_F(DocumentPages, ManualPicturesFollowTheWindowAndStayInTheFolder)
{
    auto* page = show(new client::ManualPage(assets()));
    EXPECT_EQ(page->readAsset(), QString::fromLatin1(kMain));
    EXPECT_TRUE(page->browser()->toPlainText().contains(QStringLiteral("Manual")));
    const auto sizes = page->manual()->imageSizes();
    // Both pictures are scaled up to the width the window gives them: 400x200 becomes 896x448, and
    // 100x200 in folder `50` becomes 396x792.
    EXPECT_EQ(sizes.value(QStringLiteral("images/wide.png")), QSizeF(896, 448));
    EXPECT_EQ(sizes.value(QStringLiteral("images/50/tall.png")), QSizeF(396, 792));
    EXPECT_TRUE(page->manual()->image(QStringLiteral("../outside.png")).isNull());
    EXPECT_FALSE(page->manual()->image(QStringLiteral("images/wide.png")).isNull());
    // Nothing outside what the page loaded itself is read for the text.
    EXPECT_FALSE(page->manual()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("../outside.png"))).isValid());

    // The sizes must be worked out again without a reload: 600 - 104 = 496 wide, and half of that,
    // 248, high.
    window.resize(600, 700);
    support::processEvents();
    EXPECT_EQ(page->manual()->imageSizes().value(QStringLiteral("images/wide.png")), QSizeF(496, 248));
    // The refused picture is left out quietly; it must not add a log entry.
    EXPECT_TRUE(capture.texts().isEmpty()) << capture.joined().toStdString();
}

TEST_F(DocumentPages, HongKongReadsTheTraditionalManual)
{
    l10n::activateLanguage(l10n::Language::zh_HK);
    auto* page = show(new client::ManualPage(assets()));
    EXPECT_EQ(page->readAsset(), QString::fromLatin1(kTr));
    EXPECT_TRUE(page->browser()->toPlainText().contains(QStringLiteral("手冊")));

    // A language change builds the body again, from the other manual.
    l10n::activateLanguage(l10n::Language::en_US);
    // Waiting for `loading` to be false isn't enough, as it may still be so from the first load;
    // the asset name shows that the second one has finished.
    EXPECT_TRUE(support::waitUntil([page] { return !page->loading() && page->readAsset() == QString::fromLatin1(kMain); }));
    EXPECT_TRUE(page->browser()->toPlainText().contains(QStringLiteral("Manual")));
}

TEST_F(DocumentPages, AMissingManualIsAnEmptyPageAndOneLogEntry)
{
    remove("assets/manual/manual.md");
    auto* page = show(new client::ManualPage(assets()));
    EXPECT_TRUE(page->browser()->toPlainText().isEmpty());
    // Unlike the policy pages, the manual shows no failure text when its file is missing; the log
    // entry is the trace it leaves.
    EXPECT_FALSE(page->showsFailure());
    // An assertion, not an expectation, because `front()` on an empty list is undefined.
    ASSERT_EQ(capture.texts().size(), 1);
    EXPECT_TRUE(capture.texts().front().startsWith(QStringLiteral("无法加载用户手册: "))) << capture.joined().toStdString();
}

TEST_F(DocumentPages, TappingAPictureOpensTheZoomViewAndATapClosesIt)
{
    auto* page = show(new client::ManualPage(assets()));
    client::ManualBrowser* manual = page->manual();
    // A null point stands for "not found yet". A hit has x = 200, so it can't be mistaken for
    // null. Steps of 4 pixels can't skip a picture 448 high.
    QPoint onPicture;
    for (int y = 0; y < manual->viewport()->height() && onPicture.isNull(); y += 4) {
        if (manual->imageAt(QPoint(200, y)) == QStringLiteral("images/wide.png"))
            onPicture = QPoint(200, y);
    }
    ASSERT_FALSE(onPicture.isNull());
    QTest::mouseClick(manual->viewport(), Qt::LeftButton, {}, onPicture);
    support::processEvents();
    client::ModalOverlay* overlay = client::ModalOverlay::topmost(&window);
    ASSERT_NE(overlay, nullptr);
    auto* zoom = qobject_cast<client::ImageZoomView*>(overlay->content());
    ASSERT_NE(zoom, nullptr);

    // Fitted in the window at first; the zoom stays between 0.5 and 4.
    EXPECT_EQ(zoom->imageRect().width(), 1000);
    // Twenty steps of 1.5 multiply by over 3000, far past the limit of 4. From there three
    // halvings reach 0.5, and the remaining steps must not go lower. The exact comparisons hold
    // because the value stops on the limit itself.
    for (int i = 0; i < 20; ++i)
        zoom->zoomBy(1.5, zoom->rect().center());
    EXPECT_EQ(zoom->zoom(), client::ImageZoomView::kMaxZoom);
    for (int i = 0; i < 40; ++i)
        zoom->zoomBy(0.5, zoom->rect().center());
    EXPECT_EQ(zoom->zoom(), client::ImageZoomView::kMinZoom);

    // A drag pans without closing; a tap closes.
    QPointer<client::ModalOverlay> guard(overlay);
    const QRectF before = zoom->imageRect();
    QTest::mousePress(zoom, Qt::LeftButton, {}, QPoint(500, 300));
    // The event is built by hand so that it reports the left button as held, which makes it a
    // drag. The picture must move by the same distance as the pointer: 560 - 500 = 60 and 340 -
    // 300 = 40.
    QMouseEvent move(QEvent::MouseMove, QPointF(560, 340), zoom->mapToGlobal(QPointF(560, 340)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(zoom, &move);
    QTest::mouseRelease(zoom, Qt::LeftButton, {}, QPoint(560, 340));
    EXPECT_EQ(zoom->imageRect().topLeft() - before.topLeft(), QPointF(60, 40));
    EXPECT_FALSE(guard.isNull());
    QTest::mouseClick(zoom, Qt::LeftButton, {}, QPoint(500, 300));
    // Closing may take some turns of the event loop, so the test waits for the deletion.
    EXPECT_TRUE(support::waitUntil([&guard] { return guard.isNull(); }));
}

TEST_F(DocumentPages, PolicyPagesShowTheirTexts)
{
    auto* terms = show(new client::TermOfServicePage(assets()));
    EXPECT_TRUE(terms->browser()->toPlainText().contains(QStringLiteral("Use it well.")));
    EXPECT_TRUE(terms->bar()->title().isEmpty());
    auto* privacy = show(new client::PrivacyPolicyPage(assets()));
    EXPECT_TRUE(privacy->browser()->toPlainText().contains(QStringLiteral("Nothing leaves loopback.")));
    EXPECT_FALSE(privacy->showsFailure());
    EXPECT_TRUE(capture.texts().isEmpty());
}

struct MissingRow {
    const char* asset;
    // Builds the page through the common base type, so one loop can check both policies.
    std::function<client::DocumentPage*(shell::AssetStore)> build;
    const char* failure;
    const char* logPrefix;
};

TEST_F(DocumentPages, AMissingPolicyShowsItsFailureTextAndLogsOnce)
{
    const MissingRow rows[] = {
        {"assets/pp.md", [](shell::AssetStore a) -> client::DocumentPage* { return new client::PrivacyPolicyPage(a); },
         "Failed to load Privacy Policy", "无法加载隐私政策: "},
        {"assets/tos.md", [](shell::AssetStore a) -> client::DocumentPage* { return new client::TermOfServicePage(a); },
         "Failed to load Terms of Service", "无法加载服务条款: "},
    };
    for (const MissingRow& row : rows) {
        remove(row.asset);
        // The count below is per row; entries left from the previous row would make it two.
        client::clearLogs();
        client::DocumentPage* page = show(row.build(assets()));
        EXPECT_TRUE(page->showsFailure()) << row.asset;
        EXPECT_EQ(page->failureLabel()->text(), QString::fromUtf8(row.failure));
        ASSERT_EQ(capture.texts().size(), 1) << row.asset;
        // The log prefix is Chinese while the page's own failure text is in the active language,
        // here English.
        EXPECT_TRUE(capture.texts().front().startsWith(QString::fromUtf8(row.logPrefix))) << row.asset;
    }
}

}  // namespace
