/*
 * Keeps a bounded history of log messages, passes each new one to live listeners and echoes
 * warnings and errors to the console. The level functions all go through record(), which stores
 * the message, queues its delivery and then prints it. Listeners run from the event loop and not
 * from the logging call, so a listener that logs does not re-enter itself. All of this shares one
 * Facility without locking, which relies on use from a single thread.
 */
#include "client/common/log.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace client {
namespace {

struct Facility {
    std::deque<LogMessage> history;
    std::map<std::uint64_t, std::function<void(const LogMessage&)>> listeners;
    std::uint64_t nextId = 1;
};

Facility& facility()
{
    // Built on first use, so logging also works from the constructors of other static objects.
    static Facility instance;
    return instance;
}

void deliverLater(const LogMessage& message)
{
    auto& f = facility();
    if (f.listeners.empty())
        return;
    auto* app = QCoreApplication::instance();
    // Without an application object there is no event loop to deliver through; the message then
    // stays in the history only.
    if (!app)
        return;
    // Captures ids and not the functions, so a listener cancelled before delivery is skipped and
    // one added later does not receive this message. The map is sorted by id, so listeners are
    // called in the order they subscribed.
    std::vector<std::uint64_t> ids;
    ids.reserve(f.listeners.size());
    for (const auto& entry : f.listeners)
        ids.push_back(entry.first);
    // The lambda holds its own copy of the message, as the history may have dropped the original
    // by the time it runs.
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

void record(LogLevel level, const QString& text)
{
    auto& f = facility();
    f.history.emplace_back(level, text);
    // Trims after appending, so with the limit of 1024 the 1025th message pushes out the oldest
    // and the newest is still at the back.
    while (f.history.size() > kLogHistoryLimit)
        f.history.pop_front();
    const LogMessage& message = f.history.back();
    deliverLater(message);
    printLog(message);
}

std::int64_t nowUs()
{
    using namespace std::chrono;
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
    // Integer division drops the remainder: 1999 microseconds become 1 millisecond.
    return QDateTime::fromMSecsSinceEpoch(timeUs / 1000);
}

void traceLog(const QString& text) { record(LogLevel::trace, text); }
void debugLog(const QString& text) { record(LogLevel::debug, text); }
void warnLog(const QString& text) { record(LogLevel::warn, text); }
void errorLog(const QString& text) { record(LogLevel::error, text); }
void clearLogs() { facility().history.clear(); }

std::deque<LogMessage> historyLogs() { return facility().history; }

// Ends the subscription held so far, then takes over the other's id and zeroes it there, so that
// the other's destructor does not remove the listener. Without the self check, moving onto itself
// would cancel the subscription.
LogSubscription& LogSubscription::operator=(LogSubscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        _id = other._id;
        other._id = 0;
    }
    return *this;
}

void LogSubscription::cancel()
{
    // An id of 0 means no subscription, which makes repeated calls harmless.
    if (_id != 0)
        facility().listeners.erase(_id);
    _id = 0;
}

// The caller has to keep the returned object, because its destructor removes the listener.
LogSubscription subscribeLogs(std::function<void(const LogMessage&)> listener)
{
    auto& f = facility();
    const auto id = f.nextId++;
    f.listeners.emplace(id, std::move(listener));
    return LogSubscription(id);
}

void consolePrint(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed on every line so that output shows at once even when stdout is buffered.
    std::fflush(stdout);
}

QString formatLogTime(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace client
