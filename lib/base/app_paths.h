#pragma once

// Every location of the local store, from injectable roots:
//   <appSupport>/databases/main.db                  saved instruments
//   <appSupport>/databases/<id>/{target,telemetry,envstatus}.db
//   <documents>/cameraImage/<id>/<camera>/<camera>_image_<ms>.jpg
//   <documents>/                                     exports and downloads
// An instrument id comes from outside (discovery, the cloud), so it becomes one safe
// folder name (safePathSegment): ordinary ids keep their name, others are
// percent-encoded, and "", "." and ".." are refused with PathError.

#include "base/app_roots.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace client {

class PathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AppPaths final {
public:
    explicit AppPaths(AppRoots roots) : _roots(std::move(roots)) {}

    [[nodiscard]] const AppRoots& roots() const { return _roots; }

    // The documents folder; nothing is created.
    [[nodiscard]] QString getSaveDirectory() const { return _roots.documents; }

    // <appSupport>/databases, created with its parents when missing (every call).
    [[nodiscard]] QString getGlobalDatabasesPath() const;

    // The instrument's database folder; only the databases folder is created. The
    // instrument's folder appears when one of its databases is first opened. PathError
    // also when the folder would not lie inside the databases folder.
    [[nodiscard]] QString getDatabasePath(const QString& deviceId) const;

    // <documents>/cameraImage[/<id>[/<camera>]]; nothing is created.
    [[nodiscard]] QString getPicturesRoot() const;
    [[nodiscard]] QString getImagePath(const QString& deviceId) const;
    [[nodiscard]] QString getCameraImagePath(const QString& deviceId, qint64 cameraId) const;

    // The stored pictures of one instrument by camera number, in listing order. Never
    // fails: an unreadable folder ends the scan with a log line.
    [[nodiscard]] QMap<qint64, QStringList> scanPictures(const QString& deviceId) const;

    // Deletes the instrument's database and picture folders, each only when it exists
    // and lies strictly inside its root. False when a folder stayed.
    bool removeDeviceData(const QString& deviceId) const;

private:
    [[nodiscard]] static QString _segment(const QString& deviceId);

    AppRoots _roots;
};

}  // namespace client
