#include "ui/pages/data_center/data_files.h"

#include "base/safe_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace client {

std::optional<QString> dataCenterFolder(const QString& documents, const std::optional<QString>& id)
{
    if (!id)
        return documents;
    const std::optional<QString> segment = safePathSegment(*id);
    if (!segment)
        return std::nullopt;
    return documents + u'/' + *segment;
}

DataListing DataFileOps::list(const QString& folder) const
{
    DataListing listing;
    if (folder.isEmpty()) {
        listing.error = QStringLiteral("no documents folder");
        return listing;
    }
    const QFileInfo info(folder);
    if (!info.exists() && !QDir().mkpath(folder)) {
        listing.error = QStringLiteral("cannot create folder %1").arg(folder);
        return listing;
    }
    QDir dir(folder);
    if (!QFileInfo(folder).isDir() || !dir.isReadable()) {
        listing.error = QStringLiteral("cannot list folder %1").arg(folder);
        return listing;
    }
    // Hidden entries, folders and links are all taken, then judged one by one below.
    dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QStringList names = dir.entryList();
    for (const QString& name : names) {
        if (name.startsWith(u'.'))
            continue;
        const QString path = folder + u'/' + name;
        // QFileInfo follows a link; a dangling one or an unreadable entry is not a file.
        const QFileInfo entry(path);
        if (!entry.exists() || !entry.isFile())
            continue;
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid())
            continue;
        listing.files.push_back(DataFile{path, modified.toLocalTime(), entry.size()});
    }
    std::stable_sort(listing.files.begin(), listing.files.end(),
                     [](const DataFile& a, const DataFile& b) { return a.modified > b.modified; });
    return listing;
}

bool DataFileOps::remove(const QString& folder, const QString& path) const
{
    const QFileInfo entry(path);
    // Only a name directly in the listed folder; the parent is compared, not the
    // entry itself, so a link is judged by where it lies, not where it points.
    if (entry.fileName().isEmpty() || entry.fileName() == u"." || entry.fileName() == u"..")
        return false;
    const QString parent = QFileInfo(entry.absolutePath()).canonicalFilePath();
    if (parent.isEmpty() || parent != QFileInfo(folder).canonicalFilePath())
        return false;
    if (!entry.isSymLink() && entry.isDir())
        return false;
    // QFile::remove unlinks a link itself.
    return QFile::remove(path);
}

DataFileOps& DataFileOps::local()
{
    static DataFileOps ops;
    return ops;
}

QString formatFileSize(qint64 bytes)
{
    constexpr qint64 kKb = 1024;
    constexpr qint64 kMb = 1024 * 1024;
    if (bytes < kKb)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < kMb)
        return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / kKb, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / kMb, 0, 'f', 1);
}

}  // namespace client
