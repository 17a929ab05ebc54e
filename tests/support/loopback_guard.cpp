/*
 * Defines connect, sendto, sendmsg and sendmmsg in place of the C library's, so that calls bound
 * to them are checked before a packet leaves. Each passes its destination to refuse(), which lets
 * it through when the address is allowed or the socket belongs to a registered network namespace.
 * Otherwise the call fails with ENETUNREACH and the destination is kept until
 * takeLoopbackViolations() collects it. One mutex guards both the violations and the namespace
 * list.
 */
#include "support/loopback_guard.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <mutex>

namespace {

// Created on first use, so a call made while other static objects are being built already finds it
// ready.
std::mutex& violationsMutex()
{
    static std::mutex m;
    return m;
}

std::vector<std::string>& violations()
{
    static std::vector<std::string> v;
    return v;
}

bool allowed(const sockaddr* addr, std::string* description)
{
    // No address names no new destination, as in a send on a connected socket.
    if (!addr)
        return true;
    char text[INET6_ADDRSTRLEN] = {0};
    if (addr->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
        const uint32_t host = ntohl(in->sin_addr.s_addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        *description = std::string(text) + ":" + std::to_string(ntohs(in->sin_port));
        return (host >> 24) == 127;
    }
    if (addr->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(addr);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        *description = std::string("[") + text + "]:" + std::to_string(ntohs(in6->sin6_port));
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr))
            return true;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr))
            return in6->sin6_addr.s6_addr[12] == 127;
        return false;
    }
    return addr->sa_family != AF_PACKET;
}

// The inodes of the namespaces the tests made.
std::vector<ino_t>& allowedNamespaces()
{
    static std::vector<ino_t> v;
    return v;
}

bool inAllowedNamespace(int fd)
{
    {
        std::lock_guard lock(violationsMutex());
        if (allowedNamespaces().empty())
            return false;
    }
    // Returns a new descriptor for the socket's network namespace, which has to be closed here. A
    // failure counts as not allowed.
    const int ns = ioctl(fd, SIOCGSKNS);
    if (ns < 0)
        return false;
    struct stat st {};
    const bool known = fstat(ns, &st) == 0;
    close(ns);
    std::lock_guard lock(violationsMutex());
    const auto& allowed = allowedNamespaces();
    return known && std::find(allowed.begin(), allowed.end(), st.st_ino) != allowed.end();
}

bool refuse(int fd, const sockaddr* addr)
{
    std::string description;
    if (allowed(addr, &description) || inAllowedNamespace(fd))
        return false;
    {
        std::lock_guard lock(violationsMutex());
        violations().push_back(description);
    }
    std::fprintf(stderr, "loopback guard: refused a packet to %s\n", description.c_str());
    // Set after the print, which may itself change errno.
    errno = ENETUNREACH;
    return true;
}

template <typename F>
F next(const char* name)
{
    // RTLD_NEXT skips the definitions below; a plain lookup could find them again and recurse
    // without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace support {

std::vector<std::string> takeLoopbackViolations()
{
    std::lock_guard lock(violationsMutex());
    auto out = std::move(violations());
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    violations().clear();
    return out;
}

bool allowNetworkNamespace(const std::string& path)
{
    struct stat st {};
    // The inode identifies the namespace, and inAllowedNamespace() compares it with that of the
    // socket's own.
    if (stat(path.c_str(), &st) != 0)
        return false;
    std::lock_guard lock(violationsMutex());
    allowedNamespaces().push_back(st.st_ino);
    return true;
}

}  // namespace support

extern "C" {

int connect(int fd, const sockaddr* addr, socklen_t len)
{
    static auto real = next<int (*)(int, const sockaddr*, socklen_t)>("connect");
    if (refuse(fd, addr))
        return -1;
    return real(fd, addr, len);
}

ssize_t sendto(int fd, const void* buf, size_t n, int flags, const sockaddr* addr, socklen_t len)
{
    static auto real = next<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>("sendto");
    if (refuse(fd, addr))
        return -1;
    return real(fd, buf, n, flags, addr, len);
}

ssize_t sendmsg(int fd, const msghdr* msg, int flags)
{
    static auto real = next<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
    if (msg && refuse(fd, static_cast<const sockaddr*>(msg->msg_name)))
        return -1;
    return real(fd, msg, flags);
}

int sendmmsg(int fd, mmsghdr* msgs, unsigned int n, int flags)
{
    static auto real = next<int (*)(int, mmsghdr*, unsigned int, int)>("sendmmsg");
    // The whole batch is checked before any of it is sent: one refused destination stops them all.
    for (unsigned int i = 0; i < n; ++i) {
        if (refuse(fd, static_cast<const sockaddr*>(msgs[i].msg_hdr.msg_name)))
            return -1;
    }
    return real(fd, msgs, n, flags);
}

}  // extern "C"
