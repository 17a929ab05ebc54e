#pragma once

// The process-wide diagnostic record: a bounded in-memory history for the log
// viewer, a live stream for its listeners, and a console echo of warn and error.
// Everything runs on the UI thread; nothing is written to a file.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>

namespace client {

enum class LogLevel { trace, debug, info, warn, error };

[[nodiscard]] QString logLevelLabel(LogLevel level);  // "TRACE" … "ERROR"

struct LogMessage {
    LogMessage(LogLevel level, QString message);

    LogLevel level;
    QString message;
    std::int64_t timeUs;  // wall clock, microseconds since the epoch

    [[nodiscard]] QDateTime time() const;  // local time, millisecond precision
};

inline constexpr std::size_t kLogHistoryLimit = 1024;

void traceLog(const QString& text);
void debugLog(const QString& text);
void warnLog(const QString& text);
void errorLog(const QString& text);
void clearLogs();

// A copy of the history, oldest first.
[[nodiscard]] std::deque<LogMessage> historyLogs();

// Live listeners. A message reaches the listeners subscribed when it was
// recorded, in a later turn of the event loop, in recording order.
class LogSubscription {
public:
    LogSubscription() = default;
    explicit LogSubscription(std::uint64_t id) : _id(id) {}
    LogSubscription(LogSubscription&& other) noexcept : _id(other._id) { other._id = 0; }
    LogSubscription& operator=(LogSubscription&& other) noexcept;
    LogSubscription(const LogSubscription&) = delete;
    LogSubscription& operator=(const LogSubscription&) = delete;
    ~LogSubscription() { cancel(); }

    void cancel();

private:
    std::uint64_t _id = 0;
};

[[nodiscard]] LogSubscription subscribeLogs(std::function<void(const LogMessage&)> listener);

// One line on the console, as the start-up prints and uncaught errors use it.
void consolePrint(const QString& line);

// "HH:mm:ss" of a local time.
[[nodiscard]] QString formatLogTime(const QDateTime& time);

}  // namespace client
