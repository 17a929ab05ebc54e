/*
 * Turns a plan's public link into a picture and caches the decoded result. load and cached both
 * build the address with floorPlanImageUrl and use its full text as the cache key, so a loaded
 * picture is found again while the base address stays the same. A cache miss goes through the
 * transport, then decode, then the cache. A refused link, a failed fetch or an undecodable body
 * ends early and stores nothing, so a later call tries again.
 */
#include "services/project/floor_plan_image.h"

#include "base/log.h"
#include "base/net/http_transport.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/common/api_exception.h"

#include <QBuffer>
#include <QImageReader>

namespace client {

namespace {

// In KiB, the unit of the costs given to insert: 98304 KiB, or 96 MiB of pixels.
constexpr int kCacheKiB = 96 * 1024;

bool isSafePath(const QString& link)
{
    // A link such as "//host/x" also begins with a slash but names another host when resolved, so
    // it is refused.
    if (!link.startsWith(QLatin1Char('/')) || link.startsWith(QLatin1String("//")))
        return false;
    for (const QChar c : link) {
        if (c == QLatin1Char('@') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    // port() is -1 when the address names none, so an address with its scheme's default port
    // written out does not match one without it.
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

}  // namespace

std::optional<QUrl> floorPlanImageUrl(const QUrl& platformBase, const std::optional<QString>& publicLink)
{
    if (!publicLink || !isSafePath(*publicLink) || !platformBase.isValid() || platformBase.host().isEmpty())
        return std::nullopt;
    const QUrl relative(*publicLink, QUrl::StrictMode);
    if (!relative.isValid() || !relative.isRelative())
        return std::nullopt;
    const QUrl url = platformBase.resolved(relative);
    if (!sameOrigin(url, platformBase))
        return std::nullopt;
    return url;
}

FloorPlanImageLoader::FloorPlanImageLoader(HttpTransport& transport, const SharedNetworkSettings& settings,
                                           cloud::ThingsboardClient& client, QObject* parent)
    : QObject(parent), _transport(transport), _settings(settings), _client(client), _cache(kCacheKiB)
{
}

std::optional<QImage> FloorPlanImageLoader::cached(const std::optional<QString>& publicLink) const
{
    const auto url = floorPlanImageUrl(_client.baseUrl(), publicLink);
    const QImage* image = url ? _cache.object(url->toString()) : nullptr;
    return image ? std::optional<QImage>(*image) : std::nullopt;
}

QImage FloorPlanImageLoader::decode(const QByteArray& bytes, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kFloorPlanDecodeLimitMiB);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

QCoro::Task<std::optional<QImage>> FloorPlanImageLoader::load(std::optional<QString> publicLink, Progress progress)
{
    const QUrl base = _client.baseUrl();
    const auto url = floorPlanImageUrl(base, publicLink);
    if (!url) {
        debugLog(QStringLiteral("平面图地址不可用: ") + publicLink.value_or(QString()));
        co_return std::nullopt;
    }
    const QString key = url->toString();
    if (const QImage* image = _cache.object(key))
        co_return *image;

    OutgoingRequest request;
    request.url = *url;
    const auto& token = _client.accessToken();
    if (token && sameOrigin(*url, base))
        request.headers.append({QByteArrayLiteral("X-Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8()});
    request.onProgress = std::move(progress);
    HttpPolicy policy = cloudPolicy(_settings.get());
    policy.maxBodyBytes = kFloorPlanImageCap;

    HttpReply reply;
    try {
        reply = co_await _transport.send(std::move(request), policy, this);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("加载平面图失败: ") + describeError(e));
        co_return std::nullopt;
    }
    QString error;
    QImage image = decode(reply.rawBody, &error);
    if (image.isNull()) {
        debugLog(QStringLiteral("加载平面图失败: ") + error);
        co_return std::nullopt;
    }
    // A 2000 by 1500 picture at 4 bytes a pixel is 12000000 bytes, so it costs 11718; the floor of
    // 1 keeps a tiny picture from counting as free.
    const qsizetype kib = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    // QCache takes the new image over and drops at once one whose cost is above its maximum. With
    // the cost cut to that maximum, even a larger picture is kept, at the price of the others.
    _cache.insert(key, new QImage(image), static_cast<int>(std::min<qsizetype>(kib, kCacheKiB)));
    co_return image;
}

}  // namespace client
