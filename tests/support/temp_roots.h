#pragma once

// Temporary app-support and documents folders, and a preference store in them,
// removed when the test ends.

#include "base/app_roots.h"
#include "base/preference_store.h"

#include <QTemporaryDir>

#include <memory>

namespace support {

class TempRoots {
public:
    TempRoots()
        : roots{_dir.path() + QStringLiteral("/app-support"), _dir.path() + QStringLiteral("/Documents/Quorvane")}
    {
    }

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
