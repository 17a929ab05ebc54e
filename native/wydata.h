#pragma once

// The native data library's C entry points. The App opens the library by absolute
// path, prepares the bridge with its post function and port, starts the library's
// work and then sends it commands; the library answers only by posting to the port,
// from any thread, never by calling into the App otherwise.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WYDATA_EXPORT __attribute__((visibility("default")))

// Posts one incoming signal to the App's receive port: `name` is NUL-terminated
// UTF-8, `message` one encoded message and `binary` an extra payload; a null pointer
// stands for an absent part, whatever its length says. The App copies everything
// before it returns, so the caller's buffers may go right after. A post to a port
// the App has closed is dropped.
typedef void (*WydataPost)(int64_t port, const char* name, const uint8_t* message, uintptr_t message_length,
                           const uint8_t* binary, uintptr_t binary_length);

// The interface version; the App refuses a library whose version it does not know.
WYDATA_EXPORT int wydata_interface_version(void);

// The two folders jobs may touch, as absolute UTF-8 paths: every dbPath must lie in
// `databases`, every export in `documents`. Called before bridge_prepare_isolate;
// without it every job fails. A later call replaces both.
WYDATA_EXPORT void wydata_set_roots(const char* databases, const char* documents);

// The time-out of each request a sync sends to the instrument, from the next sync
// on; 0 or less restores the default (15 s).
WYDATA_EXPORT void wydata_set_sync_timeout(int32_t milliseconds);

// Where replies go. Called once, before bridge_start_logic.
WYDATA_EXPORT void bridge_prepare_isolate(WydataPost post, int64_t port);

// Starts the library's own work. Called once, after bridge_prepare_isolate returned.
WYDATA_EXPORT void bridge_start_logic(void);

// One encoded ExportCommand or SyncCommand; the binary part is empty. The buffers
// are valid only during the call: the library copies what it keeps and returns
// without waiting for the work.
WYDATA_EXPORT void bridge_send_signal_export_command(const uint8_t* message, uintptr_t message_length,
                                                     const uint8_t* binary, uintptr_t binary_length);
WYDATA_EXPORT void bridge_send_signal_sync_command(const uint8_t* message, uintptr_t message_length,
                                                   const uint8_t* binary, uintptr_t binary_length);

#ifdef __cplusplus
}
#endif
