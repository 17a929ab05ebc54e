#pragma once

// Every test program takes the place of the C library's connect(), sendto() and
// sendmsg(): a destination outside 127.0.0.0/8 and ::1 is refused with ENETUNREACH
// and recorded, and the running test fails. Local (Unix) sockets pass.

#include <string>
#include <vector>

namespace support {

// Destinations refused since the last call, as "address:port".
std::vector<std::string> takeLoopbackViolations();

}  // namespace support
