#pragma once

// The key-value preference store: one INI file at an injectable path. Keys are flat
// texts ("app-config", "tos", "pp"); values are texts.

#include "base/app_roots.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace client {

class PreferenceStore final {
public:
    explicit PreferenceStore(const QString& filePath);

    // The file's place: "preferences.ini" in the app-support folder.
    [[nodiscard]] static QString pathIn(const AppRoots& roots);

    [[nodiscard]] std::optional<QString> getString(const QString& key) const;
    // False when the value could not be written to the file.
    [[nodiscard]] bool setString(const QString& key, const QString& value);
    [[nodiscard]] bool remove(const QString& key);
    [[nodiscard]] bool contains(const QString& key) const;

    [[nodiscard]] QString filePath() const { return _settings->fileName(); }
    // The same file, for settings objects such as NetworkSettings.
    [[nodiscard]] QSettings& settings() { return *_settings; }

private:
    [[nodiscard]] bool _flush();

    std::unique_ptr<QSettings> _settings;
};

}  // namespace client
