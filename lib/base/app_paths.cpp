/*
 * Derives the store's paths from the two roots and an instrument id, and scans or deletes what
 * lies under them. Ids pass through _segment before they become part of a path, so an unusable one
 * throws PathError before the disk is touched for it. Database paths create their common root on
 * the way, while picture paths are plain string building.
 */
#include "base/app_paths.h"

#include "base/log.h"
#include "base/safe_path.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace client {
namespace {

bool removeInside(const QString& root, const QString& folder)
{
    // A folder that is not there counts as removed, so an instrument that never stored anything
    // still gives true.
    if (!QFileInfo::exists(folder))
        return true;
    // This must precede the delete, because removeRecursively takes everything below the folder.
    if (!isStrictlyInside(root, folder)) {
        warnLog(QStringLiteral("Refused to delete a folder outside its root: ") + folder);
        return false;
    }
    return QDir(folder).removeRecursively();
}

}  // namespace

QString AppPaths::_segment(const QString& deviceId)
{
    const auto segment = safePathSegment(deviceId);
    if (!segment)
        throw PathError("not a usable instrument id: \"" + deviceId.toStdString() + "\"");
    return *segment;
}

QString AppPaths::getGlobalDatabasesPath() const
{
    const QString path = QDir(_roots.appSupport).filePath(QStringLiteral("databases"));
    // mkpath also succeeds when the folder already exists, so repeated calls do no harm.
    if (!QDir().mkpath(path))
        throw PathError("cannot create " + path.toStdString());
    return path;
}

QString AppPaths::getDatabasePath(const QString& deviceId) const
{
    const QString segment = _segment(deviceId);
    const QString root = getGlobalDatabasesPath();
    const QString path = QDir(root).filePath(segment);
    // A link left under that name would lead the instrument's files elsewhere.
    if (!isStrictlyInside(root, path))
        throw PathError("outside the databases folder: " + path.toStdString());
    return path;
}

QString AppPaths::getPicturesRoot() const
{
    return _roots.documents + QStringLiteral("/cameraImage");
}

QString AppPaths::getImagePath(const QString& deviceId) const
{
    return getPicturesRoot() + QLatin1Char('/') + _segment(deviceId);
}

QString AppPaths::getCameraImagePath(const QString& deviceId, qint64 cameraId) const
{
    return getImagePath(deviceId) + QLatin1Char('/') + QString::number(cameraId);
}

QMap<qint64, QStringList> AppPaths::scanPictures(const QString& deviceId) const
{
    // The match is unanchored and needs at least one digit: 3_image_1700.jpg passes, 3_image_.jpg
    // does not. The number in front is not compared with the folder's.
    static const QRegularExpression picture(QStringLiteral(R"(_image_(\d+)\.jpg)"));
    QMap<qint64, QStringList> result;
    QString root;
    // An unusable id gives an empty result here, where the path getters would throw.
    try {
        root = getImagePath(deviceId);
    } catch (const PathError& e) {
        debugLog(QStringLiteral("读取目录时出错: ") + QString::fromUtf8(e.what()));
        return result;
    }
    const QFileInfo rootInfo(root);
    if (!rootInfo.isDir())
        return result;
    if (!rootInfo.isReadable()) {
        debugLog(QStringLiteral("读取目录时出错: ") + QStringLiteral("permission denied: ") + root);
        return result;
    }
    const auto entries = QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (!entry.isDir())
            continue;
        const QString name = entry.fileName();
        bool ok = false;
        // Folder names must be decimal numbers: "12" becomes key 12, while "abc" is logged and
        // skipped without ending the scan.
        const qint64 camera = name.toLongLong(&ok, 10);
        if (!ok) {
            debugLog(QStringLiteral("无法解析时间戳: ") + name);
            continue;
        }
        const QString folder = root + QLatin1Char('/') + name;
        if (!QFileInfo(folder).isReadable()) {
            debugLog(QStringLiteral("读取目录时出错: ") + QStringLiteral("permission denied: ") + folder);
            // Unlike a bad name, an unreadable folder stops the loop; cameras gathered so far are
            // still returned.
            return result;
        }
        QStringList files;
        const auto pictures = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
        for (const QFileInfo& file : pictures) {
            if (file.isFile() && picture.match(file.fileName()).hasMatch())
                files << folder + QLatin1Char('/') + file.fileName();
        }
        // A camera folder without matching pictures gets no key, so the lists in the result are
        // never empty.
        if (!files.isEmpty())
            result.insert(camera, files);
    }
    return result;
}

bool AppPaths::removeDeviceData(const QString& deviceId) const
{
    // Spelled out instead of calling getGlobalDatabasesPath, which would create the folder only to
    // delete from it.
    const QString databases = QDir(_roots.appSupport).filePath(QStringLiteral("databases"));
    const QString segment = _segment(deviceId);
    // Both removals run before the results are combined, so a failure in the databases does not
    // leave the pictures untried.
    const bool databasesGone = removeInside(databases, QDir(databases).filePath(segment));
    const bool picturesGone = removeInside(getPicturesRoot(), getPicturesRoot() + QLatin1Char('/') + segment);
    return databasesGone && picturesGone;
}

}  // namespace client
