#pragma once

// The process-wide diagnostic record: a bounded in-memory history for the log
// viewer, a live stream for its listeners, and a console echo of warn and error.
// Everything runs on the UI thread; nothing is written to a file.
//
// Every message passes redaction (redactedText) before it is kept, shown or sent,
// and is cut to kLogMessageLimit. Bodies go through the overloads that take JSON or
// a reply: they are masked by key and cut to kLogBodyLimit with their full size
// noted. Never hand a dumped JSON text to a log function.

#include "base/json.h"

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

struct HttpReply;

inline constexpr std::size_t kLogHistoryLimit = 1024;             // messages
inline constexpr qint64 kLogHistoryBytes = 4 * 1024 * 1024;       // of message text, about
inline constexpr qsizetype kLogMessageLimit = 16 * 1024;          // characters of one message
inline constexpr qsizetype kLogBodyLimit = 4 * 1024;              // bytes of one body

void traceLog(const QString& text);
void debugLog(const QString& text);
// `prefix` followed by the value as compact JSON, secrets masked, cut to kLogBodyLimit.
void debugLog(const QString& prefix, const Json& value);
// `prefix` followed by reply.logText(): the body, masked and cut.
void debugLog(const QString& prefix, const HttpReply& reply);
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

// A body for a log line: `text` cut to kLogBodyLimit characters, then " … [N bytes
// in all]" when it was longer; `fullSize` is the whole body's size in bytes when the
// text is already a part of it, -1 to take the text's own.
[[nodiscard]] QString logBodyText(const QString& text, qint64 fullSize = -1);
// The value as compact JSON with secrets masked, cut the same way. `fullSize`: the
// size of the text it was read from when known, -1 to count it.
[[nodiscard]] QString logJsonText(const Json& value, qint64 fullSize = -1);

// "HH:mm:ss" of a local time.
[[nodiscard]] QString formatLogTime(const QDateTime& time);

}  // namespace client
