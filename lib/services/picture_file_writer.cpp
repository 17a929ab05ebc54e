#include "services/picture_file_writer.h"

#include "base/safe_path.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>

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

}  // namespace

PictureFileWriter::PictureFileWriter(AppPaths paths) : _paths(std::move(paths))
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
    const QString path = picturePath(deviceId, cameraId, ms);
    const QString root = _paths.getPicturesRoot();
    QFuture<QString> writing =
        QtConcurrent::run(&_pool, [root, path, bytes = std::move(bytes)] { return store(root, path, bytes); });
    // Nothing of the writer is touched after the wait: it may be gone by then.
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        throw PictureWriteError(failure.toStdString());
    co_return path;
}

}  // namespace client
