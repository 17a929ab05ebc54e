#pragma once

// What one exchange is allowed: how long it may stay silent, how long connecting
// may take, whether it may use the proxy, and how large its body may grow. Built
// afresh for each exchange from the shared settings, so an edited setting counts
// from the next request on. Redirects are always followed to the same origin only.

#include <QtGlobal>

namespace client {

struct NetworkSettings;

// Whose words a failure text uses for the far end.
enum class Peer { instrument, cloud };

struct HttpPolicy {
    Peer peer = Peer::cloud;
    // The exchange ends when no byte moved (either way) for this long. A transfer
    // that keeps moving is never cut off.
    int replyTimeoutMs = 30000;
    // A connection that is not made within this long ends; 0 for none. It never
    // ends a connection that was made (see HttpTransport).
    int connectTimeoutMs = 0;
    bool useProxy = true;
    // The most body bytes read (a download: written); the exchange ends at once
    // past it.
    qint64 maxBodyBytes = 0;
};

inline constexpr qint64 kInstrumentReplyCap = 4 * 1024 * 1024;
inline constexpr qint64 kCloudReplyCap = 64 * 1024 * 1024;

// Instrument traffic: never through a proxy (instruments sit on the local network
// or the hotspot), no connect time-out, kInstrumentReplyCap.
[[nodiscard]] HttpPolicy instrumentPolicy(const NetworkSettings& settings);
// The cloud platform: the application's proxy, the 15 s connect time-out,
// kCloudReplyCap.
[[nodiscard]] HttpPolicy cloudPolicy(const NetworkSettings& settings);

}  // namespace client
