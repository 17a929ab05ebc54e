/*
 * Opens the preference store on demand and hands out access to it. initSp() must run before either
 * accessor; after that the same two objects serve until destruction.
 */
#include "base/config/sp_storage.h"

#include <stdexcept>

namespace app {

SpStorage::SpStorage(QString filePath, QLocale systemLocale)
    : _filePath(std::move(filePath)), _systemLocale(std::move(systemLocale))
{
}

void SpStorage::initSp()
{
    if (_store)
        return;
    _store = std::make_unique<client::PreferenceStore>(_filePath);
    // Keeps a reference to the store, so it is created second. As the later member it is also
    // destroyed first.
    _cao = std::make_unique<AppConfigCao>(*_store, _systemLocale);
}

client::PreferenceStore& SpStorage::store()
{
    if (!_store)
        throw std::logic_error("the preference store is not open yet");
    return *_store;
}

AppConfigCao& SpStorage::configStore()
{
    if (!_cao)
        throw std::logic_error("the preference store is not open yet");
    return *_cao;
}

}  // namespace app
