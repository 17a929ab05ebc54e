/*
 * Reads, saves and deletes one asset over the REST client. A read has two layers: getAsset wraps
 * the request in nullIfNotFound, and _getAsset sends it and turns an empty reply into none. Ids
 * pass through pathSegment first, so an unusable one throws before any request.
 */
#include "cloud/service/asset_service.h"

#include "cloud/http_utils.h"
#include "cloud/service/entity_path.h"
#include "cloud/service/reply_body.h"
#include "cloud/thingsboard_client.h"

namespace cloud {

QCoro::Task<std::optional<Asset>> AssetService::getAsset(QString assetId)
{
    // The lambda owns a copy of the id; the config it is given must reach the HTTP options.
    auto request = [this, assetId](RequestConfig config) { return _getAsset(assetId, config); };
    co_return co_await nullIfNotFound<Asset>(std::move(request));
}

QCoro::Task<std::optional<Asset>> AssetService::_getAsset(QString assetId, RequestConfig config)
{
    const QString path = QStringLiteral("/api/asset/") + pathSegment(assetId);
    const HttpReply reply = co_await _client.get(path, defaultHttpOptionsFromConfig(config));
    // Checked before the reader runs, since a reply without a body has no asset to read.
    if (replyJson(reply).is_null())
        co_return std::nullopt;
    co_return readReply(reply, &Asset::fromJson);
}

QCoro::Task<Asset> AssetService::saveAsset(Asset asset)
{
    const HttpReply reply = co_await _client.post(QStringLiteral("/api/asset"), asset.toJson(), QueryParams(),
                                                  defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &Asset::fromJson);
}

QCoro::Task<> AssetService::deleteAsset(QString assetId)
{
    const QString path = QStringLiteral("/api/asset/") + pathSegment(assetId);
    co_await _client.deleteRequest(path, defaultHttpOptionsFromConfig(std::nullopt));
}

}  // namespace cloud
