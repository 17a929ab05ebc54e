/*
 * Keeps one shared checker, whose version check finishes without doing anything.
 */
#include "ui/components/update_manager.h"

namespace client {

UpdateManager& UpdateManager::instance()
{
    static UpdateManager manager;
    return manager;
}

QCoro::Task<> UpdateManager::checkVersion()
{
    co_return;
}

}  // namespace client
