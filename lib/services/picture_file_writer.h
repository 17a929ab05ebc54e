#pragma once

// The one way camera pictures reach the disk, shared by the ROI view-models and the
// history pictures: "<documents>/cameraImage/<id>/<camera>/<camera>_image_<ms>.jpg",
// the instrument id as one safe folder name (AppPaths), the bytes unchanged; and the
// canvases' Save Image pictures, encoded here too.
//
// Writes run on the writer's own thread, one at a time in the order they were given,
// so a later picture of the same name (two in one millisecond) replaces an earlier
// one. Each goes to a temporary file beside the target and is renamed into place, so
// a reader never sees half a picture. Results come back to the caller's thread,
// which needs a running event loop. Past `maxPerCamera` pictures in a camera's folder,
// the oldest go after each write (one a second is 86 000 files a day otherwise).

#include "base/app_paths.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace client {

class WyDeviceBloc;

// Why a canvas capture could not be stored, the same in every language.
inline constexpr const char* kNoImageData = "Failed to get image data";
// Stands for an instrument id that cannot be part of a file name ("", ".", "..", "/…").
inline constexpr const char* kUnnamedDevice = "unknown";

// A picture could not be stored; what() says why, with the path.
class PictureWriteError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PictureFileWriter final {
public:
    static constexpr int kDefaultMaxPerCamera = 2000;

    // `maxPerCamera` below 1 keeps one.
    explicit PictureFileWriter(AppPaths paths, int maxPerCamera = kDefaultMaxPerCamera);
    // Waits for the writes already given.
    ~PictureFileWriter();
    PictureFileWriter(const PictureFileWriter&) = delete;
    PictureFileWriter& operator=(const PictureFileWriter&) = delete;

    [[nodiscard]] const AppPaths& paths() const { return _paths; }
    [[nodiscard]] int maxPerCamera() const { return _maxPerCamera; }

    // Where the picture of (instrument, camera) taken at `ms` (since the epoch) lies.
    // Throws PathError for an id that cannot be a folder name.
    [[nodiscard]] QString picturePath(const QString& deviceId, qint64 cameraId, qint64 ms) const;

    // Stores `bytes` at picturePath(), creating the folders, replacing a file of that
    // name; resolves to the path. Throws PathError or PictureWriteError; a failed
    // write leaves no file of that name behind that was not there before.
    [[nodiscard]] QCoro::Task<QString> write(QString deviceId, qint64 cameraId, qint64 ms, QByteArray bytes);

    // Save Image: the capture encoded as PNG on the writer's thread and stored as
    // "<documents>/canvas_<id>_<ms>.png", the id as one safe name segment
    // (kUnnamedDevice when it cannot be one); resolves to the path. Throws
    // PictureWriteError (kNoImageData when the encoding gives no bytes).
    [[nodiscard]] QCoro::Task<QString> writeCanvas(QImage capture, QString deviceId, qint64 ms);

private:
    // On the writer's thread: the bytes `encode` gives, stored at `path` inside `root`.
    // `keep`: how many camera pictures the folder keeps; 0 for a file of another kind.
    [[nodiscard]] QCoro::Task<QString> _store(QString root, QString path, std::function<QByteArray()> encode,
                                              int keep = 0);

    AppPaths _paths;
    int _maxPerCamera;
    QThreadPool _pool;
};

// The one store-then-announce of a pushed picture: written by `writer` under the
// instrument of `device` at `ms`, then announced to it (DevicePictureUpdate) and
// logged "图像已保存到: <path>"; resolves to the path. A failure is logged
// "保存图像到本地失败: <error>" and resolves to none. Runs to its end when its caller
// goes; the holder may go too (then nothing is announced), the writer must stay.
[[nodiscard]] QCoro::Task<std::optional<QString>> storePushedPicture(PictureFileWriter& writer, WyDeviceBloc& device,
                                                                     qint64 cameraId, qint64 ms, QByteArray bytes);

}  // namespace client
