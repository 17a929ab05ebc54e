/*
 * Feeds raw fuzz bytes to decodeOne with ExportCommand as the message.
 */
#include "native_bridge/signals/export_command.h"
#include "wire_fuzz.h"

QUORVANE_WIRE_FUZZER(bindings::ExportCommand)
