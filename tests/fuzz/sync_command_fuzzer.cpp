/*
 * Instantiates decodeOne for SyncCommand, which aborts on an unstable round trip.
 */
#include "native_bridge/signals/sync_command.h"
#include "wire_fuzz.h"

QUORVANE_WIRE_FUZZER(bindings::SyncCommand)
