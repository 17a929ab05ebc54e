#pragma once

// A small blocking HTTP/1.1 client for the instrument's plain-http interface: one
// request per connection, a deadline for the whole exchange, a cap on the reply's
// size, and an abort that any thread may call to end the exchange in flight.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace wydata {

// Only "http://<host>:<port>" with nothing after the port but an optional "/".
struct HttpBase {
    std::string host;
    std::uint16_t port = 0;
};

// Throws JobFailure for any other form.
[[nodiscard]] HttpBase parseHttpBase(const std::string& url);

struct HttpReply {
    int status = 0;
    std::string body;
};

// An exchange ended by abort().
struct HttpAborted {};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Throws JobFailure for a transport failure, a time-out or a reply over
    // `maxBytes`, HttpAborted once aborted.
    HttpReply send(const HttpBase& base, const std::string& method, const std::string& path,
                   const std::string& body, int timeoutMs, std::size_t maxBytes);

    // From any thread; every later send fails with HttpAborted too.
    void abort();

private:
    int _abortFd = -1;
    std::atomic<bool> _aborted = false;
};

}  // namespace wydata
