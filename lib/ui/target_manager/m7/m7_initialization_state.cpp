/*
 * Keeps the running flag and emits initializingChanged only when the value really changes.
 */
#include "ui/target_manager/m7/m7_initialization_state.h"

namespace client {

void M7InitializationState::setInitializing(bool on)
{
    if (_initializing == on)
        return;
    _initializing = on;
    Q_EMIT initializingChanged(on);
}

}  // namespace client
