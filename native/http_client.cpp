/*
 * Performs one HTTP exchange per call over a non-blocking socket, with poll doing the blocking.
 * parseHttpBase() turns an address into the host and port that send() connects to; send() then
 * writes the request, reads up to the blank line, and takes the body by chunks, by length or up to
 * the peer's close. Its waits on the socket go through one lambda that also watches an eventfd,
 * which is how abort() reaches a call on another thread. Once aborted, a client stays so.
 */
#include "http_client.h"

#include "job_failure.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace wydata {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& text)
{
    throw JobFailure(text);
}

// Owns a descriptor and closes it on every way out of send(), exceptions included; a copy would
// close the same number twice.
class Socket {
public:
    explicit Socket(int fd) : fd(fd) {}
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd;
};

// Never returns a negative number, which poll would take as "wait for ever". Part milliseconds are
// cut off, so 0.7 ms left gives 0.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads hex digits up to the first other character, so a chunk line "1a;name=x" gives 26 and its
// extension is ignored. `ok` is false only when there is no leading digit at all.
std::size_t hexValue(const std::string& text, bool& ok)
{
    std::size_t value = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // Another digit would overflow here. The value kept is already above SIZE_MAX / 16, so the
        // caller's size check can refuse it.
        if (value > (SIZE_MAX >> 4))
            break;
        value = value * 16 + static_cast<std::size_t>(digit);
    }
    ok = i > 0;
    return value;
}

std::string lower(std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

HttpBase parseHttpBase(const std::string& url)
{
    const std::string scheme = "http://";
    // Always leaves by an exception, so the code after each call to it can rely on the check
    // having passed.
    const auto refuse = [&] {
        fail("only http base addresses with a host and a port and nothing else are accepted: " + url);
    };
    if (url.compare(0, scheme.size(), scheme) != 0)
        refuse();
    std::string rest = url.substr(scheme.size());
    // Only one slash is dropped; a second one, or a path, is caught by the search below.
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    if (rest.find_first_of("/?#@ \t\r\n") != std::string::npos)
        refuse();
    std::string host;
    std::string port;
    // An IPv6 host stands in brackets because it holds colons itself: "[::1]:8080" gives host
    // "::1" and port "8080".
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            refuse();
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
    } else {
        const auto colon = rest.rfind(':');
        // Outside brackets there must be exactly one colon, so the first and the last have to be
        // the same.
        if (colon == std::string::npos || rest.find(':') != colon)
            refuse();
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    // At most five digits reach stoi, so it sees no more than 99999 and can neither throw nor
    // overflow; the range is checked after it.
    if (host.empty() || port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        refuse();
    const int number = std::stoi(port);
    if (number < 1 || number > 65535)
        refuse();
    return {host, static_cast<std::uint16_t>(number)};
}

HttpClient::HttpClient() : _abortFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (_abortFd < 0)
        fail(std::string("eventfd: ") + std::strerror(errno));
}

HttpClient::~HttpClient()
{
    ::close(_abortFd);
}

void HttpClient::abort()
{
    // The flag is for calls that have yet to start, the write wakes one that sits in poll. Nothing
    // reads the eventfd back, so it stays readable and each later poll returns at once.
    _aborted = true;
    const std::uint64_t one = 1;
    (void)!::write(_abortFd, &one, sizeof one);
}

HttpReply HttpClient::send(const HttpBase& base, const std::string& method, const std::string& path,
                           const std::string& body, int timeoutMs, std::size_t maxBytes)
{
    // One deadline is shared by all the waits below, so a peer that sends a byte now and then
    // cannot stretch the exchange.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string where = "http://" + base.host + ":" + std::to_string(base.port) + path;
    if (_aborted)
        throw HttpAborted{};

    // Waits for `events` on the socket; false once the deadline passed.
    const auto wait = [&](int fd, short events) {
        // Returns only when the socket has something to report, which may be an error that the
        // next socket call then shows. After a signal the time left is worked out anew, so the
        // timeout does not start over.
        for (;;) {
            pollfd fds[2] = {{fd, events, 0}, {_abortFd, POLLIN, 0}};
            const int rc = ::poll(fds, 2, remainingMs(deadline));
            if (rc < 0 && errno == EINTR)
                continue;
            if (rc < 0)
                fail(where + ": poll: " + std::strerror(errno));
            // Checked before the time-out, so an abort that comes together with the deadline is
            // reported as an abort.
            if (_aborted || (fds[1].revents & POLLIN))
                throw HttpAborted{};
            if (rc == 0)
                fail(where + ": timed out after " + std::to_string(timeoutMs) + " ms");
            return;
        }
    };

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(base.port);
    if (const int rc = ::getaddrinfo(base.host.c_str(), port.c_str(), &hints, &found); rc != 0)
        fail(where + ": " + ::gai_strerror(rc));
    std::string lastError = "no address";
    int connected = -1;
    // Tries the addresses in turn until one connects. A refused address moves on to the next, but
    // a time-out or an abort ends the whole call.
    for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = std::strerror(errno);
            continue;
        }
        // A non-blocking connect normally reports EINPROGRESS, which means it goes on in the
        // background and is no failure.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            lastError = std::strerror(errno);
            ::close(fd);
            continue;
        }
        // No Socket owns the descriptor yet, so it and the address list have to be released by
        // hand before the exception goes on.
        try {
            wait(fd, POLLOUT);
        } catch (...) {
            ::close(fd);
            ::freeaddrinfo(found);
            throw;
        }
        // Writable means only that the connect has ended; SO_ERROR tells whether it succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            lastError = std::strerror(error);
            ::close(fd);
            continue;
        }
        connected = fd;
    }
    ::freeaddrinfo(found);
    if (connected < 0)
        fail(where + ": " + lastError);
    Socket socket(connected);

    std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + base.host + ":" + port +
                          "\r\nConnection: close\r\nAccept: application/json\r\n";
    // Only POST states a length, so a body given with another method would go out unannounced;
    // callers pass an empty one.
    if (method == "POST")
        request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    for (std::size_t sent = 0; sent < request.size();) {
        wait(socket.fd, POLLOUT);
        // May take only part of the data, hence the loop over `sent`. MSG_NOSIGNAL makes a closed
        // peer an EPIPE error instead of a signal that would end the process.
        const ssize_t n = ::send(socket.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            fail(where + ": " + std::strerror(errno));
        }
        sent += static_cast<std::size_t>(n);
    }

    // Reads until the reply is whole: by its length, its chunks or the peer's close.
    std::string in;
    std::size_t headerEnd = std::string::npos;
    HttpReply reply;
    std::size_t contentLength = std::string::npos;
    bool chunked = false;
    bool closed = false;
    const std::size_t cap = maxBytes + 64 * 1024;  // room for the headers
    // Adds the bytes of one successful recv to `in`, or sets `closed` when the peer has ended the
    // stream. Callers test `closed` before asking for more.
    const auto readMore = [&] {
        char buffer[64 * 1024];
        for (;;) {
            wait(socket.fd, POLLIN);
            const ssize_t n = ::recv(socket.fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n < 0)
                fail(where + ": " + std::strerror(errno));
            if (n == 0) {
                closed = true;
                return;
            }
            in.append(buffer, static_cast<std::size_t>(n));
            if (in.size() > cap)
                fail(where + ": the reply is larger than " + std::to_string(maxBytes) + " bytes");
            return;
        }
    };
    while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
        if (closed)
            fail(where + ": the connection closed before a whole reply");
        readMore();
    }
    {
        const std::string head = in.substr(0, headerEnd);
        if (head.compare(0, 5, "HTTP/") != 0 || head.find(' ') == std::string::npos)
            fail(where + ": not an HTTP reply");
        // From "HTTP/1.1 200 OK" the text after the first space is "200 OK", and atoi stops after
        // 200.
        reply.status = std::atoi(head.c_str() + head.find(' ') + 1);
        std::size_t at = head.find("\r\n");
        // `at` is the line break before the header being read, so the status line is skipped. The
        // last header has no break after it in `head` and runs to the end.
        while (at != std::string::npos) {
            const std::size_t next = head.find("\r\n", at + 2);
            const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                const std::string name = lower(line.substr(0, colon));
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(" \t"));
                if (name == "content-length")
                    contentLength = static_cast<std::size_t>(std::strtoull(value.c_str(), nullptr, 10));
                else if (name == "transfer-encoding" && lower(value).find("chunked") != std::string::npos)
                    chunked = true;
            }
            at = next;
        }
    }
    // From here `in` starts with the first byte of the body, and the offsets below count from
    // there.
    in.erase(0, headerEnd + 4);
    if (contentLength != std::string::npos && contentLength > maxBytes)
        fail(where + ": the reply is larger than " + std::to_string(maxBytes) + " bytes");
    // Chunks take precedence over a Content-Length when a reply carries both, as HTTP/1.1
    // requires.
    if (chunked) {
        std::size_t at = 0;
        for (;;) {
            std::size_t lineEnd;
            while ((lineEnd = in.find("\r\n", at)) == std::string::npos) {
                if (closed)
                    fail(where + ": the connection closed inside a chunk");
                readMore();
            }
            bool ok = false;
            const std::size_t size = hexValue(in.substr(at, lineEnd - at), ok);
            if (!ok)
                fail(where + ": a malformed chunk");
            // The size is tested alone first, so that neither this sum nor the offsets below can
            // wrap around.
            if (size > maxBytes || reply.body.size() + size > maxBytes)
                fail(where + ": the reply is larger than " + std::to_string(maxBytes) + " bytes");
            // Waits for the data and the line break after it. For "1a" at 0, lineEnd is 2, the 26
            // bytes start at 4 and the next size line at 32.
            while (in.size() < lineEnd + 2 + size + 2) {
                if (closed)
                    fail(where + ": the connection closed inside a chunk");
                readMore();
            }
            if (size == 0)
                break;
            reply.body.append(in, lineEnd + 2, size);
            at = lineEnd + 2 + size + 2;
        }
    } else if (contentLength != std::string::npos) {
        while (in.size() < contentLength) {
            if (closed)
                fail(where + ": the connection closed before the whole reply");
            readMore();
        }
        // Bytes past the stated length are dropped.
        reply.body = in.substr(0, contentLength);
    } else {
        // With neither chunks nor a length, the peer's close marks the end, which the request
        // asked for with "Connection: close".
        while (!closed)
            readMore();
        reply.body = std::move(in);
    }
    return reply;
}

}  // namespace wydata
