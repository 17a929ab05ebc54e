#pragma once

// Local time pinned to central European rules (a POSIX zone string, so no zone
// database is needed) while a test runs: UTC+1, UTC+2 from the last Sunday of March.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace transfertest {

class CentralEuropeanTime {
public:
    CentralEuropeanTime()
    {
        if (const char* tz = std::getenv("TZ"))
            _saved = tz;
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    ~CentralEuropeanTime()
    {
        if (_saved)
            ::setenv("TZ", _saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    CentralEuropeanTime(const CentralEuropeanTime&) = delete;
    CentralEuropeanTime& operator=(const CentralEuropeanTime&) = delete;

private:
    std::optional<std::string> _saved;
};

}  // namespace transfertest
