// The log viewer over a seeded log facility: filters, counts, copying, clearing and
// live messages as one table of cases; the cap; messages shown as typed.

#include "shell/shell_fixture.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/pages/app_log/app_log_page.h"
#include "ui/pages/app_log/log_card_delegate.h"
#include "ui/pages/app_log/log_level_style.h"
#include "ui/pages/app_log/log_list_model.h"
#include "ui/pages/app_log/log_list_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <optional>

namespace {

using client::AppLogPage;
using client::LogLevel;

// Marks an untouched clipboard. The clipboard outlives a single test, so the fixture's constructor
// writes this text each time, and a case that must not copy compares against it.
constexpr const char* kClipboardBefore = "clipboard before";

class AppLogFixture : public shelltest::ShellFixture {
protected:
    AppLogFixture() { QGuiApplication::clipboard()->setText(QString::fromLatin1(kClipboardBefore)); }

    // Records the seed, oldest first: a trace, a debug and an error message.
    void seed()
    {
        // The three messages differ in level and in letter case, which the filter and search cases
        // use. Their order matters as well: the page lists them in reverse, with the error on top.
        client::traceLog(QStringLiteral("trace: probing 127.0.0.1"));
        client::debugLog(QStringLiteral("Debug: Target list loaded"));
        client::errorLog(QStringLiteral("error: DISK full"));
    }

    AppLogPage* open()
    {
        router().go(QStringLiteral("/app_log"));
        clock.advance(500);
        // The cast gives null when another page, or none, is current. ASSERT_NE cannot be used in
        // a function that returns a value, so the failure is recorded here and callers must check
        // the pointer before using it.
        auto* page = qobject_cast<AppLogPage*>(router().currentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }

    // Reads the rows left after level and search filtering, from the top row down, so the result
    // starts with the newest message.
    static QStringList shown(const AppLogPage& page)
    {
        QStringList texts;
        for (int row = 0; row < page.logs().rowCount(); ++row)
            texts << page.logs().shownAt(row).message;
        return texts;
    }

    // Returns null both when no overlay is open and when the topmost one holds something other
    // than a PopupWrap.
    static client::PopupWrap* shownPopup(QWidget* anchor)
    {
        client::ModalOverlay* overlay = client::ModalOverlay::topmost(anchor);
        return overlay ? qobject_cast<client::PopupWrap*>(overlay->content()) : nullptr;
    }

    support::LogCapture capture;
};

struct ViewerRow {
    const char* name;
    // Runs after the three messages are recorded and the page is open, so each case starts from
    // the same state and describes just its own step.
    std::function<void(AppLogFixture&, AppLogPage&)> act;
    QStringList shown;  // newest first
    const char* counter;
    std::optional<QString> toast;      // the toast shown after the act, if any
    // The messages whose copied forms the clipboard holds after the act, oldest first;
    // nullopt: the clipboard is as it was.
    std::optional<QStringList> clipboard;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ViewerRow. Without it, a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ViewerRow& row, std::ostream* os) { *os << row.name; }

// The fixture already brings in the test base class, so the parameter comes from
// WithParamInterface; TestWithParam would add a second testing::Test base.
class ViewerCases : public AppLogFixture, public testing::WithParamInterface<ViewerRow> {};

// These three must match the texts recorded by seed() exactly: they are compared with the shown
// rows and also used to look up messages in the history.
const QString kError = QStringLiteral("error: DISK full");
const QString kDebug = QStringLiteral("Debug: Target list loaded");
const QString kTrace = QStringLiteral("trace: probing 127.0.0.1");

void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

// A click flips the tag, so the effect depends on its state: it reveals a hidden level and hides a
// shown one.
void toggle(AppLogPage& page, LogLevel level) { click(page.levelTag(level)); }

// Has the signature of ViewerRow::act, so the table can use it directly as a case. A failed ASSERT
// here leaves just this function, and the calling test continues.
void confirmClear(AppLogFixture&, AppLogPage& page)
{
    click(page.clearButton());
    client::ModalOverlay* overlay = client::ModalOverlay::topmost(&page);
    ASSERT_NE(overlay, nullptr);
    auto* popup = qobject_cast<client::PopupWrap*>(overlay->content());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Clear Logs"));
    click(popup->confirmButton());
    support::processEvents();
}

TEST_P(ViewerCases, ShowCountAndCopyAsTheFacilityHoldsThem)
{
    seed();
    AppLogPage* page = open();
    ASSERT_NE(page, nullptr);
    const ViewerRow& row = GetParam();
    row.act(*this, *page);
    // Lets queued work finish before the checks, so that messages logged during the act have
    // reached the page.
    support::processEvents();

    EXPECT_EQ(shown(*page), row.shown);
    EXPECT_EQ(page->counter()->text(), QString::fromUtf8(row.counter));
    EXPECT_EQ(page->showsEmptyBox(), row.shown.isEmpty());
    if (row.shown.isEmpty()) {
        EXPECT_EQ(page->emptyBox()->text(), QStringLiteral("No matching logs"));
    }
    client::Toast* toast = client::shownToast(page);
    // Checked in both directions: a missing toast fails, and so does one the row does not expect.
    EXPECT_EQ(toast ? std::optional<QString>(toast->text()) : std::nullopt, row.toast);
    QString clipboard = QString::fromLatin1(kClipboardBefore);
    if (row.clipboard) {
        QStringList lines;
        for (const QString& text : *row.clipboard) {
            // The copied form contains the time of recording, which the table cannot know. The
            // expected lines are therefore built from the messages in the history, in the order
            // the row names them.
            for (const auto& m : client::historyLogs()) {
                if (m.message == text)
                    lines << client::copiedLogForm(m);
            }
        }
        clipboard = lines.join(QLatin1Char('\n'));
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), clipboard);
}

// The counter gives the rows shown and then all messages held. At opening it reads 2 / 3 because
// the trace level starts hidden; a live error makes it 3 / 4, and a confirmed clear 0 / 0. Copying
// takes the filtered rows, oldest first, the reverse of the order on screen.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewerCases,
    testing::Values(
        ViewerRow{"openedHidesTrace", [](AppLogFixture&, AppLogPage&) {}, {kError, kDebug}, "Showing 2 / 3", {}, {}},
        ViewerRow{"traceTagShowsTrace", [](AppLogFixture&, AppLogPage& p) { toggle(p, LogLevel::trace); },
                  {kError, kDebug, kTrace}, "Showing 3 / 3", {}, {}},
        ViewerRow{"noLevelShowsNothing",
                  [](AppLogFixture&, AppLogPage& p) {
                      for (const LogLevel level : client::kLogLevels) {
                          // Clicks just the tags that are on. Clicking all of them would switch
                          // the hidden trace level on instead of leaving none.
                          if (p.levelTag(level)->isChecked())
                              toggle(p, level);
                      }
                  },
                  {}, "Showing 0 / 3", {}, {}},
        ViewerRow{"searchIgnoresCaseAndBlanks",
                  [](AppLogFixture&, AppLogPage& p) { p.searchField()->setText(QStringLiteral("  disk FULL ")); },
                  {kError}, "Showing 1 / 3", {}, {}},
        ViewerRow{"searchIsPlainText",
                  [](AppLogFixture&, AppLogPage& p) {
                      // The message with this address is a trace, hidden at opening, so without
                      // this step the search would find nothing.
                      toggle(p, LogLevel::trace);
                      p.searchField()->setText(QStringLiteral("127.0.0.1"));
                  },
                  {kTrace}, "Showing 1 / 3", {}, {}},
        ViewerRow{"blankSearchFiltersNothing",
                  [](AppLogFixture&, AppLogPage& p) { p.searchField()->setText(QStringLiteral("   ")); },
                  {kError, kDebug}, "Showing 2 / 3", {}, {}},
        ViewerRow{"copyAllOldestFirst", [](AppLogFixture&, AppLogPage& p) { click(p.copyAllButton()); },
                  {kError, kDebug}, "Showing 2 / 3", QStringLiteral("Logs copied"),
                  QStringList{kDebug, kError}},
        ViewerRow{"copyAllWithNothingShown",
                  [](AppLogFixture&, AppLogPage& p) {
                      // With no row left, the copy button must answer with a toast and leave the
                      // clipboard as it was.
                      p.searchField()->setText(QStringLiteral("no such text"));
                      click(p.copyAllButton());
                  },
                  {}, "Showing 0 / 3", QStringLiteral("No logs match the current filter"), {}},
        ViewerRow{"copyOneByItsButton",
                  [](AppLogFixture&, AppLogPage& p) {
                      client::LogListView* list = p.list();
                      // Row 1 is the debug message, as the newest, the error, is row 0.
                      const QRect rowRect = list->visualRect(p.logs().index(1));
                      // The copy button is painted by the delegate and is no widget of its own.
                      // Its area is computed from the row's rectangle, which visualRect() gives in
                      // viewport coordinates, so the click has to go to the viewport.
                      const QRect copy = client::LogCardDelegate::copyButtonRect(rowRect, list->fontMetrics());
                      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, copy.center());
                  },
                  {kError, kDebug}, "Showing 2 / 3", QStringLiteral("This log entry was copied"),
                  QStringList{kDebug}},
        ViewerRow{"liveMessageOnTopOnce",
                  [](AppLogFixture&, AppLogPage&) { client::errorLog(QStringLiteral("live: reconnecting")); },
                  {QStringLiteral("live: reconnecting"), kError, kDebug}, "Showing 3 / 4", {}, {}},
        ViewerRow{"clearAfterConfirm", confirmClear, {}, "Showing 0 / 0", QStringLiteral("Logs cleared"), {}},
        ViewerRow{"afterClearTheNextMessageIsAlone",
                  [](AppLogFixture& f, AppLogPage& p) {
                      confirmClear(f, p);
                      // Logged after the clear, so the page must still follow the facility: one
                      // row and a count of 1 / 1, with none of the old messages back.
                      client::debugLog(QStringLiteral("after the clear"));
                  },
                  {QStringLiteral("after the clear")}, "Showing 1 / 1", QStringLiteral("Logs cleared"), {}},
        ViewerRow{"clearKeepsFilterAndSearch",
                  [](AppLogFixture& f, AppLogPage& p) {
                      p.searchField()->setText(QStringLiteral("kept"));
                      // Debug is shown at opening, so this click hides it.
                      toggle(p, LogLevel::debug);
                      confirmClear(f, p);
                      // Matches the search text but has a hidden level, while the error below
                      // passes both filters. The result is 1 / 2, which shows that the clear reset
                      // neither the level tags nor the search field.
                      client::debugLog(QStringLiteral("kept? no, debug is hidden"));
                      client::errorLog(QStringLiteral("kept error"));
                  },
                  {QStringLiteral("kept error")}, "Showing 1 / 2", QStringLiteral("Logs cleared"), {}},
        ViewerRow{"cancelledClearChangesNothing",
                  [](AppLogFixture&, AppLogPage& p) {
                      click(p.clearButton());
                      // Cancelling must leave rows and count alone and show no toast. The next
                      // case expects the same from the popup's close icon.
                      click(client::ModalOverlay::topmost(&p)->findChild<client::PopupWrap*>()->cancelButton());
                  },
                  {kError, kDebug}, "Showing 2 / 3", {}, {}},
        ViewerRow{"clearClosedByItsIconChangesNothing",
                  [](AppLogFixture&, AppLogPage& p) {
                      click(p.clearButton());
                      click(client::ModalOverlay::topmost(&p)->findChild<client::PopupWrap*>()->closeButton());
                  },
                  {kError, kDebug}, "Showing 2 / 3", {}, {}}),
    [](const testing::TestParamInfo<ViewerRow>& info) { return std::string(info.param.name); });

TEST_F(AppLogFixture, ClearOnlyEmptiesTheFacilityOnConfirm)
{
    seed();
    AppLogPage* page = open();
    ASSERT_NE(page, nullptr);
    click(page->clearButton());
    click(shownPopup(page)->cancelButton());
    support::processEvents();
    // Checks the facility itself, not the page: opening the popup and cancelling it must leave all
    // three messages in the history.
    EXPECT_EQ(client::historyLogs().size(), 3u);
    confirmClear(*this, *page);
    EXPECT_TRUE(client::historyLogs().empty());
}

TEST_F(AppLogFixture, ThePageKeepsTheNewest1024)
{
    // Fills the page exactly to its limit, with "seed 0" as the oldest message and "seed 1023" as
    // the newest.
    for (int i = 0; i < 1024; ++i)
        client::debugLog(QStringLiteral("seed %1").arg(i));
    AppLogPage* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->counter()->text(), QStringLiteral("Showing 1024 / 1024"));
    EXPECT_EQ(page->list()->model()->rowCount(), 1024);

    // The 1025th message pushes out "seed 0". The new one takes row 0 and "seed 1" moves to the
    // last row, 1023, while the count stays at 1024.
    client::debugLog(QStringLiteral("one more"));
    support::processEvents();
    EXPECT_EQ(page->counter()->text(), QStringLiteral("Showing 1024 / 1024"));
    EXPECT_EQ(page->logs().shownAt(0).message, QStringLiteral("one more"));
    EXPECT_EQ(page->logs().shownAt(1023).message, QStringLiteral("seed 1"));

    // A hidden oldest message leaves the shown rows alone when it drops out.
    client::errorLog(QStringLiteral("an error"));
    support::processEvents();
    // Hides the remaining seeds and "one more", all debug messages, so the single error is left on
    // screen.
    toggle(*page, LogLevel::debug);
    EXPECT_EQ(shown(*page), QStringList{QStringLiteral("an error")});
    client::errorLog(QStringLiteral("another error"));
    support::processEvents();
    // The second error pushed out "seed 2", which was hidden. The shown count therefore grows from
    // 1 to 2 while the total stays at 1024.
    EXPECT_EQ(page->counter()->text(), QStringLiteral("Showing 2 / 1024"));
}

// Markup in a message is text: the card and the selectable copy show the tags.
TEST_F(AppLogFixture, MessagesAreShownAsTyped)
{
    // Holds tags, an entity, an image and a link. If any of it were read as rich text, the plain
    // text taken back would differ from this string.
    const QString markup = QStringLiteral("<b>bold</b> &amp; <img src=x> <a href=\"http://127.0.0.1/\">link</a>");
    client::errorLog(markup);
    AppLogPage* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->list()->model()->index(0, 0).data().toString(), markup);

    QTextDocument card;
    client::LogCardDelegate::layOutText(card, markup, page->font(), 400);
    // toPlainText() returns the tags themselves only if the delegate laid the message out as plain
    // text.
    EXPECT_EQ(card.toPlainText(), markup);

    page->list()->openSelectable(page->logs().index(0));
    // The selectable copy is a child of the list's viewport and is found by its object name, so
    // renaming that object breaks this lookup.
    auto* text = page->list()->viewport()->findChild<QTextEdit*>(QStringLiteral("logText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), markup);
    EXPECT_TRUE(text->isReadOnly());
}

TEST_F(AppLogFixture, TheCopiedFormHasTheDateTimeLevelAndText)
{
    client::LogMessage message(LogLevel::warn, QStringLiteral("low battery"));
    // The field counts microseconds, hence the factor 1000 on the milliseconds. The extra 123
    // microseconds must not appear in the copied form, which ends at whole seconds. The QDateTime
    // is built in local time, and the expected text shows that same local time.
    message.timeUs = QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9)).toMSecsSinceEpoch() * 1000 + 123;
    EXPECT_EQ(client::copiedLogForm(message), QStringLiteral("[2026-03-04 07:05:09] WARN low battery"));
}

}  // namespace
