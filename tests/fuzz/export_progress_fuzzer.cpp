/*
 * Runs each fuzz input through decodeOne's decode and re-encode checks for ExportProgress.
 */
#include "native_bridge/signals/export_progress.h"
#include "wire_fuzz.h"

QUORVANE_WIRE_FUZZER(bindings::ExportProgress)
