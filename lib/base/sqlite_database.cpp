#include "base/sqlite_database.h"

#include "base/log.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace client {

namespace detail {

// One database file: its queue of work and the thread that runs it. Made at the
// first open of the file and kept for the process, so a later open finds the same
// queue even while the thread still finishes work given before a close.
struct SqliteFile {
    static constexpr std::chrono::microseconds kLinger{200};

    using Job = std::function<void(SqliteConnection*, const std::exception_ptr&)>;
    // Work for the connection; an entry without a job closes it.
    struct Entry {
        Job job;
        std::shared_ptr<const SqliteSchema> schema;
    };

    explicit SqliteFile(QString path) : path(std::move(path)) {}

    void post(Job job, std::shared_ptr<const SqliteSchema> schema)
    {
        std::lock_guard lock(mutex);
        jobs.push_back({std::move(job), std::move(schema)});
        queued.store(true, std::memory_order_release);
        if (!running) {
            // The previous thread has left its loop and only returns.
            if (thread.joinable())
                thread.join();
            running = true;
            thread = std::thread([this] { _loop(); });
        } else {
            wake.notify_one();
        }
    }

    // A holder comes or goes; counted, since the last one may still be on its way
    // out when the next arrives. The last one out closes the file, in the order of
    // the queue, so work given after a reopen finds a fresh connection.
    void hold(int change)
    {
        std::lock_guard lock(mutex);
        holders += change;
        if (holders == 0 && running) {
            jobs.push_back({});
            queued.store(true, std::memory_order_release);
        }
        wake.notify_one();
    }

    // The second thread: each job on a connection opened for it.
    void postAside(Job job, std::shared_ptr<const SqliteSchema> schema)
    {
        std::lock_guard lock(asideMutex);
        asideJobs.push_back({std::move(job), std::move(schema)});
        if (asideRunning)
            return;
        if (asideThread.joinable())
            asideThread.join();
        asideRunning = true;
        asideThread = std::thread([this] { _asideLoop(); });
    }

    // The threads of a released file, bound to end once their work is done; a post
    // after a reopen starts new ones. Called with the registry's mutex held, so no
    // open takes the file back meanwhile.
    void takeEndingThreads(std::vector<std::thread>& into)
    {
        {
            std::lock_guard lock(mutex);
            if (holders > 0)
                return;
            if (thread.joinable())
                into.push_back(std::move(thread));
        }
        std::lock_guard lock(asideMutex);
        if (asideThread.joinable())
            into.push_back(std::move(asideThread));
    }

    const QString path;
    std::weak_ptr<SqliteDatabase> handle;  // guarded by the registry's mutex

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Entry> jobs;
    std::atomic<bool> queued{false};  // jobs is not empty; read without the lock
    int holders = 0;
    bool running = false;
    std::thread thread;

    std::mutex asideMutex;
    std::deque<Entry> asideJobs;
    bool asideRunning = false;
    std::thread asideThread;

private:
    void _asideLoop()
    {
        std::unique_lock lock(asideMutex);
        while (!asideJobs.empty()) {
            Entry entry = std::move(asideJobs.front());
            asideJobs.pop_front();
            lock.unlock();
            std::unique_ptr<SqliteConnection> connection;
            std::exception_ptr openFailure;
            try {
                // A second connection to a file the worker made: one removed
                // meanwhile is not made again.
                if (!QFileInfo::exists(path))
                    throw SqliteError("no file " + path.toStdString());
                connection = SqliteConnection::open(path, *entry.schema);
            } catch (...) {
                openFailure = std::current_exception();
            }
            entry.job(connection.get(), openFailure);
            connection.reset();
            entry = {};
            lock.lock();
        }
        asideRunning = false;
    }

    void _loop()
    {
        std::unique_ptr<SqliteConnection> connection;  // this thread's only
        std::unique_lock lock(mutex);
        for (;;) {
            if (jobs.empty() && holders > 0) {
                // Work tends to come in runs (a chart asks for one series after the
                // other): a short look before sleeping saves the wake-up, which costs
                // more than most small reads.
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + kLinger;
                while (!queued.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                lock.lock();
            }
            wake.wait(lock, [this] { return !jobs.empty() || holders == 0; });
            if (jobs.empty()) {
                // Released and nothing left to do. Closed before leaving, so a post
                // that joins this thread never waits on SQLite.
                lock.unlock();
                connection.reset();
                lock.lock();
                if (!jobs.empty() || holders > 0)
                    continue;
                running = false;
                return;
            }
            Entry entry = std::move(jobs.front());
            jobs.pop_front();
            queued.store(!jobs.empty(), std::memory_order_relaxed);
            lock.unlock();
            if (!entry.job) {
                connection.reset();
            } else {
                std::exception_ptr openFailure;
                if (!connection) {
                    try {
                        connection = SqliteConnection::open(path, *entry.schema);
                    } catch (...) {
                        openFailure = std::current_exception();
                    }
                }
                entry.job(connection.get(), openFailure);
            }
            entry = {};  // what the job captured goes here, before waiting again
            lock.lock();
        }
    }
};

void writeSqliteLogs(const QStringList& lines)
{
    for (const QString& line : lines)
        debugLog(line);
}

QObject* threadResumer()
{
    thread_local const auto resumer = std::make_unique<QObject>();
    return resumer.get();
}

namespace {
std::atomic<int> gWaiting{0};
}  // namespace

void countWaiting(int change)
{
    gWaiting.fetch_add(change, std::memory_order_relaxed);
}

void resumeLater(QObject* receiver, std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
        receiver,
        [handle] {
            countWaiting(-1);
            handle.resume();
        },
        Qt::QueuedConnection);
}

}  // namespace detail

namespace {

struct Registry {
    std::mutex mutex;
    std::map<QString, std::unique_ptr<detail::SqliteFile>> files;  // by canonical path
};

// Never destroyed: workers of files still held may run while the process ends.
// Those of released files are joined at exit, so none is half way out when the leak
// checker stops every thread to read its stack (its tracer crashes on such a thread).
Registry& registry()
{
    static auto* instance = [] {
        auto* made = new Registry();
        std::atexit([] { SqliteDatabase::joinReleasedWorkers(); });
        return made;
    }();
    return *instance;
}

QString canonicalKey(const QString& path)
{
    const QFileInfo info(path);
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (dir.isEmpty() ? info.absolutePath() : dir) + QLatin1Char('/') + info.fileName();
}

}  // namespace

SqliteDatabase::SqliteDatabase(QString path, detail::SqliteFile* file, std::shared_ptr<const Schema> schema)
    : _path(std::move(path)), _file(file), _schema(std::move(schema))
{
}

SqliteDatabase::~SqliteDatabase()
{
    _file->hold(-1);
}

std::shared_ptr<SqliteDatabase> SqliteDatabase::open(const QString& path, Schema schema)
{
    // Made here as well, so the key below is canonical from the first open on.
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw SqliteError("cannot create folder " + parent.toStdString());
    const QString key = canonicalKey(path);
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto& file = reg.files[key];
    if (!file)
        file = std::make_unique<detail::SqliteFile>(key);
    if (auto existing = file->handle.lock())
        return existing;
    std::shared_ptr<SqliteDatabase> db(
        new SqliteDatabase(path, file.get(), std::make_shared<const Schema>(std::move(schema))));
    file->handle = db;
    file->hold(1);
    return db;
}

void SqliteDatabase::_post(Job job)
{
    _file->post(std::move(job), _schema);
}

void SqliteDatabase::_postAside(Job job)
{
    _file->postAside(std::move(job), _schema);
}

QCoro::Task<int> SqliteDatabase::execute(QString sql, QVariantList params)
{
    return run([sql = std::move(sql), params = std::move(params)](SqliteConnection& c) {
        return c.execute(sql, params);
    });
}

QCoro::Task<int> SqliteDatabase::executeBatch(QString sql, QList<QVariantList> rows)
{
    return run([sql = std::move(sql), rows = std::move(rows)](SqliteConnection& c) {
        int changed = 0;
        c.transaction([&] { changed = c.executeBatch(sql, rows); });
        return changed;
    });
}

QCoro::Task<qint64> SqliteDatabase::insert(QString sql, QVariantList params)
{
    return run([sql = std::move(sql), params = std::move(params)](SqliteConnection& c) {
        return c.insert(sql, params);
    });
}

QCoro::Task<QList<QVariantMap>> SqliteDatabase::query(QString sql, QVariantList params)
{
    return run([sql = std::move(sql), params = std::move(params)](SqliteConnection& c) {
        return c.query(sql, params);
    });
}

QCoro::Task<int> SqliteDatabase::userVersion()
{
    return run([](SqliteConnection& c) { return c.userVersion(); });
}

QString SqliteDatabase::placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

std::size_t SqliteDatabase::openCount()
{
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    std::size_t count = 0;
    for (const auto& [key, file] : reg.files)
        count += file->handle.expired() ? 0 : 1;
    return count;
}

void SqliteDatabase::joinReleasedWorkers()
{
    auto& reg = registry();
    // Held throughout: no open can take a released file back while its worker is joined.
    std::lock_guard lock(reg.mutex);
    std::vector<std::thread> ending;
    for (const auto& [key, file] : reg.files)
        file->takeEndingThreads(ending);
    for (auto& thread : ending)
        thread.join();
}

int SqliteDatabase::waitingCount()
{
    return detail::gWaiting.load(std::memory_order_relaxed);
}

}  // namespace client
