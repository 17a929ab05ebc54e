#include "support/loopback_guard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

sockaddr_in address(const char* ip, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// The addresses are documentation and private ranges; the guard refuses them before
// anything is sent, which is what this checks.
TEST(LoopbackGuard, RefusesEveryDestinationOutsideLoopback)
{
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(udp, 0);
    for (const char* ip : {"192.0.2.1", "224.0.0.251", "198.51.100.7"}) {
        const auto a = address(ip, 5353);
        // Cleared so that a value left by the previous round cannot pass for this one's error.
        errno = 0;
        EXPECT_EQ(sendto(udp, "x", 1, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a), -1) << ip;
        EXPECT_EQ(errno, ENETUNREACH);
    }
    const auto outside = address("203.0.113.9", 80);
    EXPECT_EQ(connect(udp, reinterpret_cast<const sockaddr*>(&outside), sizeof outside), -1);
    const auto refused = support::takeLoopbackViolations();
    // Three sendto calls and one connect make four, in call order; taking the list also empties
    // it, which the later check relies on.
    EXPECT_EQ(refused.size(), 4u);
    EXPECT_EQ(refused.front(), "192.0.2.1:5353");

    const auto local = address("127.0.0.1", 9);
    // Connecting a datagram socket only sets its peer, so nothing has to listen on port 9.
    EXPECT_EQ(connect(udp, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
    EXPECT_TRUE(support::takeLoopbackViolations().empty());
    close(udp);
}

}  // namespace
