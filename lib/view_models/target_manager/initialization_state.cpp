/*
 * Stores whether a start is running and signals only when that changes.
 */
#include "view_models/target_manager/initialization_state.h"

namespace client {

void InitializationState::setInitializing(bool on)
{
    if (_initializing == on)
        return;
    _initializing = on;
    Q_EMIT initializingChanged(on);
}

}  // namespace client
