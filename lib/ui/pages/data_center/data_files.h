#pragma once

// The files of the data centre's folder: listing, deleting and the size text. No
// widgets; the listing and deleting run on a worker thread, so everything here is
// safe to call from any thread.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace client {

struct DataFile {
    QString path;        // folder + "/" + the entry's name, the link itself for a link
    QDateTime modified;  // local time, of the link's target for a link
    qint64 size = 0;

    bool operator==(const DataFile&) const = default;
};

// One load: the files newest first, or why the folder could not be listed.
struct DataListing {
    std::vector<DataFile> files;
    std::optional<QString> error;
};

// The folder the page lists: the documents folder, or its sub-folder `id` as one safe
// segment. Nullopt when `id` cannot be made a folder name.
[[nodiscard]] std::optional<QString> dataCenterFolder(const QString& documents, const std::optional<QString>& id);

// The file operations of the page; tests hand in ones that fail.
class DataFileOps {
public:
    virtual ~DataFileOps() = default;

    // Creates `folder` with its parents when missing, then its direct entries: names
    // starting with "." skipped, regular files only (links followed), entries whose
    // status cannot be read skipped; newest modification first.
    [[nodiscard]] virtual DataListing list(const QString& folder) const;

    // Deletes `path` when it lies directly in `folder` and is not a folder; a link is
    // removed itself, never its target. False when the file stayed.
    virtual bool remove(const QString& folder, const QString& path) const;

    // The one of the run.
    static DataFileOps& local();
};

// "<n> B" below 1024, "<x.x> KB" below 1048576, else "<x.x> MB".
[[nodiscard]] QString formatFileSize(qint64 bytes);

}  // namespace client
