#pragma once

// Temporary app-support and documents folders, and a preference store in them,
// removed when the test ends.

#include "base/app_roots.h"
#include "base/preference_store.h"
#include "base/sqlite_database.h"

#include <QTemporaryDir>

#include <memory>

namespace support {

class TempRoots {
public:
    TempRoots()
        : roots{_dir.path() + QStringLiteral("/app-support"), _dir.path() + QStringLiteral("/Documents/Quorvane")}
    {
    }
    // A released database closes on its worker, deleting its -wal and -shm files; one
    // gone while the folder is removed makes the removal give up and leave it behind.
    ~TempRoots() { client::SqliteDatabase::joinReleasedWorkers(); }

    [[nodiscard]] QString path() const { return _dir.path(); }

private:
    QTemporaryDir _dir;

public:
    const client::AppRoots roots;
};

class TempPreferences {
public:
    TempPreferences() : store(std::make_unique<client::PreferenceStore>(_dir.path() + QStringLiteral("/prefs.ini"))) {}

    [[nodiscard]] QString filePath() const { return _dir.path() + QStringLiteral("/prefs.ini"); }

private:
    QTemporaryDir _dir;

public:
    std::unique_ptr<client::PreferenceStore> store;
};

}  // namespace support
