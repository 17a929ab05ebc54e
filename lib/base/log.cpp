/*
 * Keeps a bounded, masked history of log messages in one process-wide Facility and passes new ones
 * to subscribers and the console. The public log functions all go through record(), which shortens
 * and masks the text, stores it, drops old entries, queues delivery and prints warnings and
 * errors. Listeners run later from the application's event loop, never inside the logging call.
 * Bodies and JSON values are shortened by their own helpers before they get there.
 */
#include "base/log.h"

#include "base/net/http_reply.h"
#include "base/redact.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace client {
namespace {

// historyBytes must equal the sum of bytesOf() over history, so each change to one needs the
// matching change to the other. Ids start at 1 because 0 marks a LogSubscription that holds
// nothing.
struct Facility {
    std::deque<LogMessage> history;
    qint64 historyBytes = 0;
    std::map<std::uint64_t, std::function<void(const LogMessage&)>> listeners;
    std::uint64_t nextId = 1;
};

Facility& facility()
{
    static Facility instance;
    return instance;
}

// Without listeners or an application object, the message stays in the history only.
void deliverLater(const LogMessage& message)
{
    auto& f = facility();
    if (f.listeners.empty())
        return;
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    // The ids are fixed at logging time: a listener added later does not get this message, and one
    // cancelled before delivery is skipped. The lambda holds its own copy of the message, since
    // the history may have dropped the entry by then.
    std::vector<std::uint64_t> ids;
    ids.reserve(f.listeners.size());
    for (const auto& entry : f.listeners)
        ids.push_back(entry.first);
    QMetaObject::invokeMethod(
        app,
        [message, ids = std::move(ids)] {
            auto& fac = facility();
            for (auto id : ids) {
                auto it = fac.listeners.find(id);
                if (it == fac.listeners.end())
                    continue;
                auto listener = it->second;  // a listener may cancel itself
                listener(message);
            }
        },
        Qt::QueuedConnection);
}

void printLog(const LogMessage& message)
{
    if (message.level != LogLevel::warn && message.level != LogLevel::error)
        return;
    consolePrint(QStringLiteral("[%1] %2").arg(formatLogTime(message.time()), message.message));
}

qint64 bytesOf(const LogMessage& message)
{
    // QString holds two bytes per UTF-16 unit, so 100 units count as 200; only the text is
    // counted.
    return static_cast<qint64>(message.message.size()) * 2;
}

QString cutNote(qint64 fullSize, const char* unit)
{
    return QStringLiteral(" \u2026 [%1 %2 in all]").arg(fullSize).arg(QLatin1String(unit));
}

void record(LogLevel level, const QString& text)
{
    // Cut first, then mask: a secret cut in half is masked to the end of the text.
    QString kept = text.size() > kLogMessageLimit ? text.left(kLogMessageLimit) + cutNote(text.size(), "characters")
                                                  : text;
    auto& f = facility();
    f.history.emplace_back(level, redactedText(kept));
    // Measured on the stored entry, because masking can change the length.
    f.historyBytes += bytesOf(f.history.back());
    // The newest entry stays even if it alone exceeds the byte limit, which keeps back() valid
    // below.
    while (f.history.size() > 1 && (f.history.size() > kLogHistoryLimit || f.historyBytes > kLogHistoryBytes)) {
        f.historyBytes -= bytesOf(f.history.front());
        f.history.pop_front();
    }
    const LogMessage& message = f.history.back();
    deliverLater(message);
    printLog(message);
}

std::int64_t nowUs()
{
    using namespace std::chrono;
    // Wall-clock time, so the values can jump when the system clock is set.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

QString logLevelLabel(LogLevel level)
{
    switch (level) {
    case LogLevel::trace: return QStringLiteral("TRACE");
    case LogLevel::debug: return QStringLiteral("DEBUG");
    case LogLevel::info: return QStringLiteral("INFO");
    case LogLevel::warn: return QStringLiteral("WARN");
    case LogLevel::error: return QStringLiteral("ERROR");
    }
    return {};
}

LogMessage::LogMessage(LogLevel level, QString message)
    : level(level), message(std::move(message)), timeUs(nowUs())
{
}

QDateTime LogMessage::time() const
{
    // Whole milliseconds only: 1500999 µs becomes 1500 ms.
    return QDateTime::fromMSecsSinceEpoch(timeUs / 1000);
}

void traceLog(const QString& text) { record(LogLevel::trace, text); }
void debugLog(const QString& text) { record(LogLevel::debug, text); }
void warnLog(const QString& text) { record(LogLevel::warn, text); }
void errorLog(const QString& text) { record(LogLevel::error, text); }

void debugLog(const QString& prefix, const Json& value)
{
    record(LogLevel::debug, prefix + logJsonText(value));
}

void debugLog(const QString& prefix, const HttpReply& reply)
{
    record(LogLevel::debug, prefix + reply.logText());
}

void clearLogs()
{
    auto& f = facility();
    // Listeners stay subscribed, and deliveries already queued still arrive because they carry
    // copies.
    f.history.clear();
    f.historyBytes = 0;
}

QString logBodyText(const QString& text, qint64 fullSize)
{
    const qint64 size = fullSize >= 0 ? fullSize : text.toUtf8().size();
    QByteArray utf8 = text.toUtf8();
    // A caller may pass a piece that was already shortened, with fullSize telling the real length.
    // A 300-byte text with fullSize 9000 therefore gets the note " … [9000 bytes in all]" even if
    // it fits the limit. A negative fullSize means the text is complete.
    if (utf8.size() <= kLogBodyLimit && size <= utf8.size())
        return text;
    utf8.truncate(kLogBodyLimit);
    return QString::fromUtf8(utf8) + cutNote(size, "bytes");
}

QString logJsonText(const Json& value, qint64 fullSize)
{
    bool cut = false;
    qint64 length = 0;
    // The length is requested only when the caller gave no fullSize; the note then uses it.
    const QString text = redactedJson(value, kLogBodyLimit, &cut, fullSize >= 0 ? nullptr : &length);
    return cut ? text + cutNote(fullSize >= 0 ? fullSize : length, "bytes") : text;
}

// Returns a copy, so a caller can log while going through it.
std::deque<LogMessage> historyLogs() { return facility().history; }

LogSubscription& LogSubscription::operator=(LogSubscription&& other) noexcept
{
    if (this != &other) {
        // Drops the listener held so far, which would otherwise stay registered with no handle to
        // cancel it. Clearing the other id then leaves a single owner.
        cancel();
        _id = other._id;
        other._id = 0;
    }
    return *this;
}

void LogSubscription::cancel()
{
    // A second call does nothing, because the id is already 0.
    if (_id != 0)
        facility().listeners.erase(_id);
    _id = 0;
}

LogSubscription subscribeLogs(std::function<void(const LogMessage&)> listener)
{
    auto& f = facility();
    // Ids are not reused, so a queued delivery for a cancelled listener cannot reach a newer one.
    const auto id = f.nextId++;
    f.listeners.emplace(id, std::move(listener));
    return LogSubscription(id);
}

void consolePrint(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Makes the line appear at once even when stdout is buffered, as it is for a pipe or a file.
    std::fflush(stdout);
}

QString formatLogTime(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace client
