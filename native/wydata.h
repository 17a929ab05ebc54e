#pragma once

// The native data library's C entry points.

#ifdef __cplusplus
extern "C" {
#endif

#define WYDATA_EXPORT __attribute__((visibility("default")))

// The interface version; the App refuses a library whose version it does not know.
WYDATA_EXPORT int wydata_interface_version(void);

#ifdef __cplusplus
}
#endif
