#include "services/picture_file_writer.h"

#include "base/log.h"
#include "base/safe_path.h"
#include "instrument/rpc/common/api_exception.h"
#include "state/wy_device_bloc.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace client {
namespace {

// On the writer's thread: the error text, empty on success.
QString store(const QString& root, const QString& path, const QByteArray& bytes)
{
    // A link planted inside the tree must not carry the write elsewhere.
    if (!isStrictlyInside(root, path))
        return QStringLiteral("refused to write outside the pictures folder: ") + path;
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder ") + folder;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

// On the writer's thread: removes the oldest "<camera>_image_<ms>.jpg" beside `path`
// past `keep`. Only the pictures' own names count; other files stay.
void prune(const QString& path, int keep)
{
    const QFileInfo written(path);
    const QString prefix = written.fileName().section(QStringLiteral("_image_"), 0, 0) + QStringLiteral("_image_");
    QDir folder = written.dir();
    const QStringList names = folder.entryList({prefix + QStringLiteral("*.jpg")}, QDir::Files);
    if (names.size() <= keep)
        return;
    std::vector<std::pair<qint64, QString>> dated;
    dated.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
        bool ok = false;
        const qint64 ms = name.mid(prefix.size(), name.size() - prefix.size() - 4).toLongLong(&ok);
        if (ok)
            dated.emplace_back(ms, name);
    }
    if (dated.size() <= static_cast<std::size_t>(keep))
        return;
    std::sort(dated.begin(), dated.end());
    const std::size_t excess = dated.size() - static_cast<std::size_t>(keep);
    for (std::size_t i = 0; i < excess; ++i) {
        if (!folder.remove(dated[i].second))
            debugLog(QStringLiteral("cannot remove an old picture: ") + folder.filePath(dated[i].second));
    }
}

}  // namespace

PictureFileWriter::PictureFileWriter(AppPaths paths, int maxPerCamera)
    : _paths(std::move(paths)), _maxPerCamera(std::max(1, maxPerCamera))
{
    _pool.setMaxThreadCount(1);
    _pool.setObjectName(QStringLiteral("picture-writer"));
}

PictureFileWriter::~PictureFileWriter()
{
    _pool.waitForDone();
}

QString PictureFileWriter::picturePath(const QString& deviceId, qint64 cameraId, qint64 ms) const
{
    const QString camera = QString::number(cameraId);
    return _paths.getCameraImagePath(deviceId, cameraId) + QLatin1Char('/') + camera + QStringLiteral("_image_") +
           QString::number(ms) + QStringLiteral(".jpg");
}

QCoro::Task<QString> PictureFileWriter::write(QString deviceId, qint64 cameraId, qint64 ms, QByteArray bytes)
{
    // A coroutine, so a refused id fails the task rather than the call.
    QString path = picturePath(deviceId, cameraId, ms);
    std::function<QByteArray()> encoded = [bytes = std::move(bytes)] { return bytes; };
    co_return co_await _store(_paths.getPicturesRoot(), std::move(path), std::move(encoded), _maxPerCamera);
}

QCoro::Task<QString> PictureFileWriter::writeCanvas(QImage capture, QString deviceId, qint64 ms)
{
    // Never the raw id: "/x" or ".." would carry the file out of the folder.
    const QString segment = safePathSegment(deviceId).value_or(QString::fromLatin1(kUnnamedDevice));
    // One arg() call: a second would replace the "%2" of an encoded "/" ("%2F").
    const QString name = QStringLiteral("canvas_%1_%2.png").arg(segment, QString::number(ms));
    QString path = QDir(_paths.getSaveDirectory()).filePath(name);
    return _store(_paths.getSaveDirectory(), std::move(path), [capture = std::move(capture)] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!capture.save(&buffer, "PNG"))
            bytes.clear();
        return bytes;
    });
}

QCoro::Task<QString> PictureFileWriter::_store(QString root, QString path, std::function<QByteArray()> encode,
                                               int keep)
{
    QFuture<QString> writing = QtConcurrent::run(&_pool, [root, path, encode = std::move(encode), keep] {
        const QByteArray bytes = encode();
        if (bytes.isEmpty())
            return QString::fromLatin1(kNoImageData);
        QString failure = store(root, path, bytes);
        if (failure.isEmpty() && keep > 0)
            prune(path, keep);
        return failure;
    });
    // Nothing of the writer is touched after the wait: it may be gone by then.
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        throw PictureWriteError(failure.toStdString());
    co_return path;
}

QCoro::Task<std::optional<QString>> storePushedPicture(PictureFileWriter& writer, WyDeviceBloc& device,
                                                       qint64 cameraId, qint64 ms, QByteArray bytes)
{
    // Taken before the first wait, while the caller's references hold.
    const QPointer<WyDeviceBloc> holder(&device);
    QString deviceId = device.state().deviceId;
    try {
        const QString path = co_await writer.write(std::move(deviceId), cameraId, ms, std::move(bytes));
        // Announced only once the file is there, so whoever follows the holder can open it.
        if (holder) {
            DevicePictureUpdate update{cameraId, path};
            holder->add(std::move(update));
        }
        debugLog(QStringLiteral("图像已保存到: ") + path);
        co_return path;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("保存图像到本地失败: ") + describeError(e));
    }
    co_return std::nullopt;
}

}  // namespace client
