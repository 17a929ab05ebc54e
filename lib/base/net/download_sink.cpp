/*
 * Chains all file work after open() on one future: each write, then the commit or removal, is
 * attached to the step before it, so no two steps touch the QSaveFile at once. The steps share
 * State, which therefore outlives the sink until the last has run. After a failed write the later
 * ones do nothing, and commit() returns that first error.
 */
#include "base/net/download_sink.h"

#include <QSaveFile>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <mutex>

namespace client {

struct DownloadSink::State {
    explicit State(const QString& path) : file(std::make_unique<QSaveFile>(path))
    {
        // Used and freed on pool threads: it must belong to none.
        file->moveToThread(nullptr);
    }

    void fail(const QString& text)
    {
        std::lock_guard lock(mutex);
        // Only the first failure stores its text; a later one finds the flag already set.
        if (!failed.exchange(true))
            error = text;
    }

    std::unique_ptr<QSaveFile> file;
    std::atomic<bool> failed{false};
    mutable std::mutex mutex;
    QString error;  // guarded by mutex, set once
};

DownloadSink::DownloadSink(const QString& path) : _state(std::make_shared<State>(path)), _last(QtFuture::makeReadyFuture())
{
}

DownloadSink::~DownloadSink()
{
    if (_settled)
        return;
    // Destroying a QSaveFile that was not committed drops its temporary file; queued last, this
    // cannot overtake a pending write.
    _last.then(QtFuture::Launch::Async, [state = _state] { state->file.reset(); });
}

std::optional<QString> DownloadSink::open()
{
    if (_state->file->open(QIODevice::WriteOnly))
        return std::nullopt;
    return _state->file->errorString();
}

void DownloadSink::write(QByteArray chunk)
{
    _last = _last.then(QtFuture::Launch::Async, [state = _state, chunk = std::move(chunk)] {
        if (state->failed.load())
            return;
        if (state->file->write(chunk) != chunk.size())
            state->fail(state->file->errorString());
    });
}

std::optional<QString> DownloadSink::failure() const
{
    if (!_state->failed.load())
        return std::nullopt;
    // fail() raises the flag before it stores the text, both under the mutex, so locking here
    // waits until the text is complete.
    std::lock_guard lock(_state->mutex);
    return _state->error;
}

QCoro::Task<std::optional<QString>> DownloadSink::commit()
{
    _settled = true;
    QFuture<std::optional<QString>> done = _last.then(QtFuture::Launch::Async, [state = _state] {
        std::optional<QString> error;
        if (state->failed.load()) {
            std::lock_guard lock(state->mutex);
            error = state->error;
        } else if (!state->file->commit()) {
            error = state->file->errorString();
        }
        state->file.reset();
        return error;
    });
    co_return co_await done;
}

QCoro::Task<> DownloadSink::discard()
{
    // Keeps the destructor from queueing a second removal.
    _settled = true;
    QFuture<void> done = _last.then(QtFuture::Launch::Async, [state = _state] { state->file.reset(); });
    co_await done;
}

}  // namespace client
