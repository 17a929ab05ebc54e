#include "client/common/log.h"

#include "support/await.h"
#include "support/log_capture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace client;

TEST(Log, HistoryKeepsTheNewest1024)
{
    clearLogs();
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
    const QStringList lines = console.take().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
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
    auto late = subscribeLogs([&](const LogMessage& m) { received << QStringLiteral("late:") + m.message; });
    support::processEvents();
    EXPECT_EQ(received, (QStringList{QStringLiteral("early:a"), QStringLiteral("early:b")}));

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
    clearLogs();
    support::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(historyLogs().empty());
    debugLog(QStringLiteral("y"));
    EXPECT_EQ(historyLogs().size(), 1u);
}

TEST(Log, LevelOrderAndLabels)
{
    EXPECT_EQ(static_cast<int>(LogLevel::trace), 0);
    EXPECT_EQ(static_cast<int>(LogLevel::error), 4);
    EXPECT_EQ(logLevelLabel(LogLevel::warn), QStringLiteral("WARN"));
}

}  // namespace
