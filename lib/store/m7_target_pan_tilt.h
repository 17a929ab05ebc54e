#pragma once

// The target store's pan/tilt calls through the instrument's pan/tilt client.

#include "store/target_pan_tilt_calls.h"

namespace client {

class WyApiClient;

class M7TargetPanTilt final : public TargetPanTiltCalls {
public:
    explicit M7TargetPanTilt(WyApiClient& api) : _api(api) {}

    [[nodiscard]] QCoro::Task<std::optional<ApiError>> setTargetCruisePath(TargetCruisePlacement placement) override;
    [[nodiscard]] QCoro::Task<> setTargetRole(QList<TargetRoleEntry> targets) override;

private:
    WyApiClient& _api;
};

}  // namespace client
