#pragma once

// The one way camera pictures reach the disk, shared by the ROI view-models and the
// history pictures: "<documents>/cameraImage/<id>/<camera>/<camera>_image_<ms>.jpg",
// the instrument id as one safe folder name (AppPaths), the bytes unchanged.
//
// Writes run on the writer's own thread, one at a time in the order they were given,
// so a later picture of the same name (two in one millisecond) replaces an earlier
// one. Each goes to a temporary file beside the target and is renamed into place, so
// a reader never sees half a picture. Results come back to the caller's thread,
// which needs a running event loop.

#include "base/app_paths.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace client {

// A picture could not be stored; what() says why, with the path.
class PictureWriteError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PictureFileWriter final {
public:
    explicit PictureFileWriter(AppPaths paths);
    // Waits for the writes already given.
    ~PictureFileWriter();
    PictureFileWriter(const PictureFileWriter&) = delete;
    PictureFileWriter& operator=(const PictureFileWriter&) = delete;

    [[nodiscard]] const AppPaths& paths() const { return _paths; }

    // Where the picture of (instrument, camera) taken at `ms` (since the epoch) lies.
    // Throws PathError for an id that cannot be a folder name.
    [[nodiscard]] QString picturePath(const QString& deviceId, qint64 cameraId, qint64 ms) const;

    // Stores `bytes` at picturePath(), creating the folders, replacing a file of that
    // name; resolves to the path. Throws PathError or PictureWriteError; a failed
    // write leaves no file of that name behind that was not there before.
    [[nodiscard]] QCoro::Task<QString> write(QString deviceId, qint64 cameraId, qint64 ms, QByteArray bytes);

private:
    AppPaths _paths;
    QThreadPool _pool;
};

}  // namespace client
