#pragma once

// Platform assets by id. Holds only the client, which outlives it.

#include "cloud/model/asset.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {

class ThingsboardClient;
struct RequestConfig;

class AssetService final {
public:
    explicit AssetService(ThingsboardClient& client) : _client(client) {}

    // None when the platform does not know the id (404 or error code 32) or answers
    // without a body; every other failure is a ThingsboardError.
    [[nodiscard]] QCoro::Task<std::optional<Asset>> getAsset(QString assetId);
    // The asset as the platform stored it.
    [[nodiscard]] QCoro::Task<Asset> saveAsset(Asset asset);
    [[nodiscard]] QCoro::Task<> deleteAsset(QString assetId);

private:
    [[nodiscard]] QCoro::Task<std::optional<Asset>> _getAsset(QString assetId, RequestConfig config);

    ThingsboardClient& _client;
};

}  // namespace cloud
