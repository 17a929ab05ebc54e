/*
 * Gives libFuzzer its entry point for SyncProgress by expanding one macro.
 */
#include "native_bridge/signals/sync_progress.h"
#include "wire_fuzz.h"

QUORVANE_WIRE_FUZZER(bindings::SyncProgress)
