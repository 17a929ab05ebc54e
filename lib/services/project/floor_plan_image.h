#pragma once

// Floor-plan pictures: the one address rule for a plan's picture and the one loader
// every view fetches them through.
//
// A plan's `publicLink` is cloud data, so it is taken only as a path on the platform
// itself: it must start with a single "/" and hold no "@", "\" or control character;
// it is resolved against the platform's base address and must keep the base's
// scheme, host and port. Anything else has no picture.

#include "base/network_settings.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace client {

class HttpTransport;

// Picture bodies past this are refused unread; decoding may allocate at most
// kFloorPlanDecodeLimitMiB (QImageReader's allocation limit).
inline constexpr qint64 kFloorPlanImageCap = 8 * 1024 * 1024;
inline constexpr int kFloorPlanDecodeLimitMiB = 256;

[[nodiscard]] std::optional<QUrl> floorPlanImageUrl(const QUrl& platformBase, const std::optional<QString>& publicLink);

// Fetches through the shared transport (the cloud policy with kFloorPlanImageCap),
// sending the login token, which only ever goes to the platform's own origin, and
// keeps decoded pictures in a bounded cache for the run. UI thread only; it must
// outlive no more than the transport, the settings and the client it was given.
class FloorPlanImageLoader final : public QObject {
    Q_OBJECT
public:
    FloorPlanImageLoader(HttpTransport& transport, const SharedNetworkSettings& settings,
                         cloud::ThingsboardClient& client, QObject* parent = nullptr);

    // Body bytes received so far and the announced total (-1 when unknown).
    using Progress = std::function<void(qint64 received, qint64 total)>;
    // The picture of a plan link, from the cache or fetched; none when the link is
    // refused, the fetch fails or the bytes do not decode (each logged). Throws
    // client::Cancelled when the loader goes first.
    [[nodiscard]] QCoro::Task<std::optional<QImage>> load(std::optional<QString> publicLink, Progress progress = {});
    // The cached picture of a link, none when it was not loaded yet.
    [[nodiscard]] std::optional<QImage> cached(const std::optional<QString>& publicLink) const;

    // Decodes picture bytes by their content under the allocation limit; null on failure.
    [[nodiscard]] static QImage decode(const QByteArray& bytes, QString* error = nullptr);

private:
    HttpTransport& _transport;
    const SharedNetworkSettings& _settings;
    cloud::ThingsboardClient& _client;
    QCache<QString, QImage> _cache;  // cost: KiB of pixels
};

}  // namespace client
