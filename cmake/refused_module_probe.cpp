// Compiled with the core's flags, once per refused module, by tests that expect it to fail.
#include QUORVANE_PROBED_HEADER
