#pragma once

// The file a download's body goes to, written on the global thread pool: the chunks
// of a large download, the sync and the rename at its end cost the UI thread
// nothing. Chunks are written one after the other in the order given. A temporary
// file beside the path is renamed into place by commit(); without a commit it is
// removed once the writes given have run. Called on one thread (the transport's).

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace client {

class DownloadSink final {
public:
    explicit DownloadSink(const QString& path);
    ~DownloadSink();
    DownloadSink(const DownloadSink&) = delete;
    DownloadSink& operator=(const DownloadSink&) = delete;

    // Opens the temporary file; the error text when it cannot be made.
    [[nodiscard]] std::optional<QString> open();
    void write(QByteArray chunk);
    // The first write that failed so far, seen without waiting for the rest.
    [[nodiscard]] std::optional<QString> failure() const;
    // Once every chunk is written: the file renamed into place, or the error text
    // of the write or rename that failed (the temporary file then gone).
    [[nodiscard]] QCoro::Task<std::optional<QString>> commit();
    // Once every chunk is written: the temporary file removed.
    [[nodiscard]] QCoro::Task<> discard();

private:
    struct State;
    std::shared_ptr<State> _state;
    QFuture<void> _last;  // the latest write, which every later step follows
    bool _settled = false;
};

}  // namespace client
