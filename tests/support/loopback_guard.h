#pragma once

// Every test program takes the place of the C library's connect(), sendto() and
// sendmsg(): a destination outside 127.0.0.0/8 and ::1 is refused with ENETUNREACH
// and recorded, and the running test fails. Local (Unix) sockets pass, and so does
// any packet of a socket inside a network namespace the test made and allowed.

#include <string>
#include <vector>

namespace support {

// Destinations refused since the last call, as "address:port".
std::vector<std::string> takeLoopbackViolations();

// Lets every socket of the network namespace at `path` ("/run/netns/<name>", one
// the test made) send anywhere; false when the namespace cannot be read.
bool allowNetworkNamespace(const std::string& path);

}  // namespace support
