#pragma once

// Opens the preference store once and owns the configuration store over it.

#include "base/config/app_config_cao.h"
#include "base/preference_store.h"

#include <memory>

namespace app {

class SpStorage final {
public:
    // The store file is opened by initSp(), not here.
    SpStorage(QString filePath, QLocale systemLocale);

    // Opens the store and creates the configuration store; later calls do nothing.
    void initSp();
    [[nodiscard]] bool isOpen() const { return _store != nullptr; }

    // Both throw std::logic_error before initSp().
    [[nodiscard]] client::PreferenceStore& store();
    [[nodiscard]] AppConfigCao& configStore();

private:
    QString _filePath;
    QLocale _systemLocale;
    std::unique_ptr<client::PreferenceStore> _store;
    std::unique_ptr<AppConfigCao> _cao;
};

}  // namespace app
