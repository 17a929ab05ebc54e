/*
 * Checks the log's bounded history in memory, its console output and its delivery to subscribers.
 * A logged message is masked, cut if too long and put in the history at once, while subscribers
 * get it on a later turn of the event loop. Warnings and errors also go to the console. The
 * history is shared by the whole process, so tests that count its entries clear it first.
 */
#include "base/log.h"

#include "base/net/http_reply.h"
#include "support/await.h"
#include "support/log_capture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace client;

TEST(Log, HistoryKeepsTheNewest1024)
{
    clearLogs();
    // The messages run from 0 to 1024, one more than the history holds. The oldest, 0, falls out,
    // which leaves 1 at the front.
    for (int i = 0; i < 1025; ++i)
        debugLog(QString::number(i));
    const auto history = historyLogs();
    ASSERT_EQ(history.size(), 1024u);
    EXPECT_EQ(history.front().message, QStringLiteral("1"));
    EXPECT_EQ(history.back().message, QStringLiteral("1024"));
}

TEST(Log, RecordIsVisibleAtOnceAndKeepsTextAsGiven)
{
    clearLogs();
    // An empty message still makes a record, and the spaces and line break of the next one are
    // neither trimmed nor folded.
    traceLog(QString());
    errorLog(QStringLiteral("  two\nlines  "));
    const auto history = historyLogs();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].level, LogLevel::trace);
    EXPECT_TRUE(history[0].message.isEmpty());
    EXPECT_EQ(history[1].level, LogLevel::error);
    EXPECT_EQ(history[1].message, QStringLiteral("  two\nlines  "));
}

TEST(Log, OnlyWarnAndErrorReachTheConsole)
{
    support::ConsoleCapture console;
    traceLog(QStringLiteral("t-line"));
    debugLog(QStringLiteral("d-line"));
    warnLog(QStringLiteral("w-line"));
    errorLog(QStringLiteral("e-line"));
    // An empty piece after a closing line break is skipped, so that it does not count as a line of
    // its own.
    const QStringList lines = console.take().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Anchored at both ends: a line is the time in brackets, one space and the message, with no
    // level label.
    static const QRegularExpression form(QStringLiteral(R"(^\[\d\d:\d\d:\d\d\] (w|e)-line$)"));
    EXPECT_TRUE(form.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(form.match(lines[1]).hasMatch()) << lines[1].toStdString();
}

TEST(Log, TimeStampIsTwoDigitsBeforeTen)
{
    const QDateTime morning(QDate(2026, 1, 2), QTime(7, 4, 9));
    EXPECT_EQ(formatLogTime(morning), QStringLiteral("07:04:09"));
}

TEST(Log, StreamDeliversLaterInOrderToSubscribersOfThatMoment)
{
    clearLogs();
    QStringList received;
    auto early = subscribeLogs([&](const LogMessage& m) { received << QStringLiteral("early:") + m.message; });
    debugLog(QStringLiteral("a"));
    debugLog(QStringLiteral("b"));
    EXPECT_TRUE(received.isEmpty()) << "delivery must wait for a later turn of the event loop";
    // This listener joins after a and b were logged but before either is delivered. It must get
    // neither: the listeners of a message are fixed when it is logged, not when it is sent.
    auto late = subscribeLogs([&](const LogMessage& m) { received << QStringLiteral("late:") + m.message; });
    support::processEvents();
    EXPECT_EQ(received, (QStringList{QStringLiteral("early:a"), QStringLiteral("early:b")}));

    // One listener is cancelled before c is logged, the other after c is already waiting for
    // delivery. Neither may be called, so cancelling has to stop queued deliveries as well.
    late.cancel();
    debugLog(QStringLiteral("c"));
    early.cancel();
    support::processEvents();
    EXPECT_EQ(received.size(), 2) << "a cancelled listener receives nothing";
}

TEST(Log, ClearEmptiesHistorySendsNothing)
{
    debugLog(QStringLiteral("x"));
    int calls = 0;
    auto sub = subscribeLogs([&](const LogMessage&) { ++calls; });
    // The x above was logged before the subscription and is not owed to it. Clearing must not
    // announce itself either, so the count stays 0.
    clearLogs();
    support::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(historyLogs().empty());
    debugLog(QStringLiteral("y"));
    EXPECT_EQ(historyLogs().size(), 1u);
}

TEST(Log, EveryMessageIsRedacted)
{
    clearLogs();
    // The password has no closing quote, as in a reply that was cut off. Masking must run to the
    // end of the text and not stop at the first space. The history holds the masked form, so no
    // reader of it sees the original.
    debugLog(QStringLiteral(R"(save failed: {"ssid":"s","password":"horse battery staple)"));
    warnLog(QStringLiteral("GET /x?token=abc"));
    const auto history = historyLogs();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].message, QStringLiteral(R"(save failed: {"ssid":"s","password":"***")"));
    EXPECT_EQ(history[1].message, QStringLiteral("GET /x?token=***"));
}

TEST(Log, ALongMessageIsCutWithItsLength)
{
    clearLogs();
    // Ten characters over the limit: the first kLogMessageLimit stay and a note gives the full
    // count. The 40 allowed below is room for that note.
    debugLog(QString(kLogMessageLimit + 10, QLatin1Char('m')));
    const QString kept = historyLogs().back().message;
    EXPECT_TRUE(kept.startsWith(QString(kLogMessageLimit, QLatin1Char('m'))));
    EXPECT_TRUE(kept.endsWith(QStringLiteral("[%1 characters in all]").arg(kLogMessageLimit + 10))) << kept.toStdString();
    EXPECT_LT(kept.size(), kLogMessageLimit + 40);
}

TEST(Log, BodiesAreMaskedAndCutWithTheirFullSize)
{
    clearLogs();
    Json big = Json::object();
    // Added first so that it lands in the part that survives the cut, because keys keep their
    // order. Its three characters are as many as the mask has, so the masked text is as long as
    // the raw dump whose size the note is compared with.
    big["password"] = "p w";
    big["items"] = Json::array();
    for (int i = 0; i < 5000; ++i)
        big["items"].push_back(i);
    // The same data is logged as a Json value and again as a decoded reply. Both routes must give
    // the same masked beginning and the same size note.
    debugLog(QStringLiteral("value: "), big);
    const QByteArray raw = json::dump(big);
    debugLog(QStringLiteral("reply: "), HttpReply::decode(200, "application/json", raw));
    const QByteArray text(8 * 1024 * 1024, 'x');
    debugLog(QStringLiteral("text: "), HttpReply::decode(200, "text/plain", text));

    const auto history = historyLogs();
    ASSERT_EQ(history.size(), 3u);
    const QString note = QStringLiteral("[%1 bytes in all]").arg(raw.size());
    EXPECT_TRUE(history[0].message.startsWith(QStringLiteral(R"(value: {"password":"***","items":[0,1,2)")));
    EXPECT_TRUE(history[0].message.endsWith(note)) << history[0].message.right(60).toStdString();
    EXPECT_TRUE(history[1].message.startsWith(QStringLiteral(R"(reply: {"password":"***","items":[0,1,2)")));
    EXPECT_TRUE(history[1].message.endsWith(note));
    EXPECT_TRUE(history[2].message.endsWith(QStringLiteral("[%1 bytes in all]").arg(text.size())));
    // The 60 spare characters cover the prefix and the size note, so the body itself stays within
    // its limit.
    for (const auto& m : history)
        EXPECT_LT(m.message.size(), kLogBodyLimit + 60);
}

TEST(Log, SmallBodiesAreWrittenWhole)
{
    clearLogs();
    debugLog(QStringLiteral("r: "), HttpReply::decode(200, "application/json", R"({"code":"200","data":null})"));
    debugLog(QStringLiteral("r: "), HttpReply::decode(200, "text/plain", "done"));
    // An empty body with a JSON content type is written as null, not as an empty string.
    debugLog(QStringLiteral("r: "), HttpReply::decode(200, "application/json", ""));
    const auto history = historyLogs();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].message, QStringLiteral(R"(r: {"code":"200","data":null})"));
    EXPECT_EQ(history[1].message, QStringLiteral("r: done"));
    EXPECT_EQ(history[2].message, QStringLiteral("r: null"));
}

TEST(Log, HistoryIsBoundedInBytes)
{
    clearLogs();
    const QString line(kLogMessageLimit, QLatin1Char('y'));
    // Each line is full length, so the byte limit is reached before the count limit. The number in
    // front survives the cutting and tells which lines were kept.
    for (std::size_t i = 0; i < kLogHistoryLimit; ++i)
        debugLog(QString::number(i) + QLatin1Char(' ') + line);
    const auto history = historyLogs();
    qint64 bytes = 0;
    // QString stores UTF-16, two bytes per unit, hence the doubling.
    for (const auto& m : history)
        bytes += m.message.size() * 2;
    EXPECT_LE(bytes, kLogHistoryBytes);
    EXPECT_LT(history.size(), kLogHistoryLimit);
    EXPECT_TRUE(history.back().message.startsWith(QString::number(kLogHistoryLimit - 1) + QLatin1Char(' ')));
}

TEST(Log, LevelOrderAndLabels)
{
    EXPECT_EQ(static_cast<int>(LogLevel::trace), 0);
    EXPECT_EQ(static_cast<int>(LogLevel::error), 4);
    EXPECT_EQ(logLevelLabel(LogLevel::warn), QStringLiteral("WARN"));
}

}  // namespace
