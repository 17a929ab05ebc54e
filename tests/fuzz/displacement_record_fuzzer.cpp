/*
 * Checks that DisplacementRecord decoding either throws WireError or round-trips stably.
 */
#include "native_bridge/signals/displacement_record.h"
#include "wire_fuzz.h"

QUORVANE_WIRE_FUZZER(bindings::DisplacementRecord)
