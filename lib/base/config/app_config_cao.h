#pragma once

// Reads and writes the stored configuration record, the JSON text under "app-config".

#include "base/config/app_config_po.h"

#include <QLocale>

#include <optional>

namespace client {
class PreferenceStore;
}

namespace app {

inline constexpr const char* kAppConfigKey = "app-config";

class AppConfigCao final {
public:
    // `systemLocale` seeds the language while no record is stored.
    AppConfigCao(client::PreferenceStore& store, QLocale systemLocale);

    // The stored record, or the defaults with the seeded language when none is stored.
    // A record that cannot be read or converted gives the same, with one warn line;
    // it stays in the store until the next switch replaces it.
    [[nodiscard]] AppConfigPo read() const;

    // The preference store's success flag.
    [[nodiscard]] bool write(const AppConfigPo& po);

private:
    client::PreferenceStore& _store;
    QLocale _systemLocale;
};

// The position of the language that the locale selects: the first with the same
// language code, or at once the one whose region matches too; nullopt when none.
[[nodiscard]] std::optional<int> seededLanguageIndex(const QLocale& locale);

// The first preferred locale of the user's system.
[[nodiscard]] QLocale systemPreferredLocale();

}  // namespace app
