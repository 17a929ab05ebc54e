// Every test of a program this file is compiled into sees local time by central
// European rules (a POSIX zone string, so no zone database is needed): UTC+1, UTC+2
// from the last Sunday of March. It is set once, before main, since setenv while
// another thread reads the environment (SQLite's workers do as they start) may crash
// that thread.

#include <cstdlib>
#include <ctime>

namespace {

[[maybe_unused]] const bool kPinned = [] {
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    return true;
}();

}  // namespace
