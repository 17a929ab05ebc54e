#pragma once

// The one way the app talks to SQLite. Every database file has one worker thread
// that owns its one connection (SqliteConnection) and runs the work given to it in
// the order it was given; results come back to the caller's thread as coroutine
// results, so the UI thread never waits on SQLite. The calling thread needs a
// running event loop, where the results arrive. Opening an open file gives the same
// SqliteDatabase.
//
// The file itself opens on the worker before the first statement runs (parent
// folders created, WAL switched on at an open that finds the file free, a busy
// timeout for the native data library writing the same file, the schema applied).
// An open that fails fails the work that needed it; the next work tries again.
//
// When the last holder lets go, the worker still runs what was given to it, then
// closes the file. Opening the file again meanwhile continues on the same worker,
// so nothing given before the close is overtaken.

#include "base/sqlite_connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace client {

namespace detail {
struct SqliteFile;
// Writes the lines to the debug log (on the calling thread).
void writeSqliteLogs(const QStringList& lines);
// A receiver living in the calling thread, which resumes coroutines there.
QObject* threadResumer();
// Resumes `handle` in a later turn of the receiver's event loop.
void resumeLater(QObject* receiver, std::coroutine_handle<> handle);
// Counts coroutines suspended on a result; resumeLater uncounts as it resumes.
void countWaiting(int change);

// Where a job's outcome, filled on the worker, meets the coroutine waiting for it.
template <typename R>
struct SqliteOutcome {
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
    std::exception_ptr failure;
    QStringList logs;
    std::atomic<int> phase{0};  // 0 running, 1 awaited, 2 done
    std::coroutine_handle<> waiting;
    QObject* resumer = nullptr;

    // On the worker, once value or failure and logs are set.
    void complete()
    {
        if (phase.exchange(2, std::memory_order_acq_rel) == 1)
            resumeLater(resumer, waiting);
    }
};

template <typename R>
struct SqliteAwaiter {
    std::shared_ptr<SqliteOutcome<R>> outcome;

    // Always suspends: a result arrives in a later turn of the caller's loop even when
    // the job is done first, so what the caller does next never depends on the race.
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        outcome->waiting = handle;
        outcome->resumer = threadResumer();
        countWaiting(1);
        int running = 0;
        if (!outcome->phase.compare_exchange_strong(running, 1, std::memory_order_acq_rel))
            resumeLater(outcome->resumer, handle);
    }
    void await_resume() const noexcept {}
};

template <typename R>
QCoro::Task<R> sqliteResult(std::shared_ptr<SqliteOutcome<R>> outcome)
{
    SqliteAwaiter<R> done{outcome};
    co_await done;
    writeSqliteLogs(outcome->logs);
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome->value);
}
}  // namespace detail

class SqliteDatabase final {
public:
    using Schema = SqliteSchema;
    static constexpr int kBusyTimeoutMs = SqliteConnection::kBusyTimeoutMs;

    // The database of `path`, which opens on its worker with `schema` (the schema of
    // the first holder counts while the file stays open). Throws SqliteError when the
    // parent folder cannot be made; touches no SQLite on the calling thread.
    [[nodiscard]] static std::shared_ptr<SqliteDatabase> open(const QString& path, Schema schema);

    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    [[nodiscard]] const QString& path() const { return _path; }

    // Runs `job(connection)` on the worker after everything given before it; its
    // result (or what it throws) is the task's. The job owns what it captures: the
    // caller's frame may be gone by the time it runs.
    template <typename F>
    [[nodiscard]] auto run(F job) -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>>;

    // As run(), but on a connection of its own, opened for the job on a second thread
    // of the file and closed after it, so long work (an index built) holds up no
    // read given to run() meanwhile. Jobs given here run one after the other; the
    // file must be there (a job that finds it gone fails).
    template <typename F>
    [[nodiscard]] auto runAside(F job) -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>>;

    // A statement without result rows; the number of rows it changed.
    [[nodiscard]] QCoro::Task<int> execute(QString sql, QVariantList params = {});
    // One statement run for each list of values, in one transaction; rows changed.
    [[nodiscard]] QCoro::Task<int> executeBatch(QString sql, QList<QVariantList> rows);
    // An insert; the new row id.
    [[nodiscard]] QCoro::Task<qint64> insert(QString sql, QVariantList params = {});
    // Every result row, columns by name.
    [[nodiscard]] QCoro::Task<QList<QVariantMap>> query(QString sql, QVariantList params = {});
    [[nodiscard]] QCoro::Task<int> userVersion();

    // "?, ?, ?" for a list of bound values.
    [[nodiscard]] static QString placeholders(qsizetype count);

    // Number of files held open now (the workers of released ones may still be
    // finishing their work).
    [[nodiscard]] static std::size_t openCount();
    // Coroutines suspended on a result that has not been delivered to them yet. A
    // thread whose loop stops while this is above zero leaves them suspended for good.
    [[nodiscard]] static int waitingCount();
    // Waits for the threads of released files to finish their work, close the files
    // and end (files still held keep theirs). Runs at exit too, before the leak check.
    static void joinReleasedWorkers();

private:
    using Job = std::function<void(SqliteConnection*, const std::exception_ptr& openFailure)>;

    SqliteDatabase(QString path, detail::SqliteFile* file, std::shared_ptr<const Schema> schema);
    void _post(Job job);
    void _postAside(Job job);
    template <typename F>
    [[nodiscard]] static auto _bind(F job, Job& posted) -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>>;

    QString _path;
    detail::SqliteFile* _file;  // lives for the whole process
    std::shared_ptr<const Schema> _schema;
};

template <typename F>
auto SqliteDatabase::run(F job) -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>>
{
    Job posted;
    auto result = _bind(std::move(job), posted);
    _post(std::move(posted));
    return result;
}

template <typename F>
auto SqliteDatabase::runAside(F job) -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>>
{
    Job posted;
    auto result = _bind(std::move(job), posted);
    _postAside(std::move(posted));
    return result;
}

// The job as a worker runs it, and the task its outcome completes.
template <typename F>
auto SqliteDatabase::_bind(F job, Job& posted) -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>>
{
    using R = std::invoke_result_t<F&, SqliteConnection&>;
    auto outcome = std::make_shared<detail::SqliteOutcome<R>>();
    posted = [outcome, job = std::move(job)](SqliteConnection* connection,
                                             const std::exception_ptr& openFailure) mutable {
        if (openFailure) {
            outcome->failure = openFailure;
        } else {
            try {
                if constexpr (std::is_void_v<R>) {
                    job(*connection);
                    outcome->value.emplace(true);
                } else {
                    outcome->value.emplace(job(*connection));
                }
            } catch (...) {
                outcome->failure = std::current_exception();
            }
            outcome->logs = connection->takeLogs();
        }
        outcome->complete();
    };
    return detail::sqliteResult<R>(std::move(outcome));
}

}  // namespace client
