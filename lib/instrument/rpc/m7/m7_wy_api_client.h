#pragma once

// The extra RPCs of the rotatable (pan/tilt) instruments, over the shared WyApiClient,
// which chooses the transport and logs failed exchanges. It holds nothing else, so
// it may be built where it is needed, also as a temporary: its tasks keep only the
// WyApiClient, which must outlive them.
//
// Failures: the motor commands and the cruise-path placing and removing never throw
// (but client::Cancelled) and log what went wrong; the reads, setTargetRole,
// setCruisePathConfig and the 720-view calculation throw transport and reading
// failures.

#include "base/net/http_reply.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/m7/available_cruise_path.h"
#include "instrument/rpc/m7/cruise_path.h"
#include "instrument/rpc/m7/set_target_cruise_path.h"
#include "instrument/rpc/m7/wy_calculate_ref_targets_720_view.h"
#include "instrument/rpc/m7/wy_move_motor.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

class WyApiClient;

class M7WyApiClient final {
public:
    explicit M7WyApiClient(WyApiClient& api) : _api(&api) {}

    [[nodiscard]] WyApiClient& api() const { return *_api; }

    // Motors: 1 tilts, 2 pans.
    [[nodiscard]] QCoro::Task<GetMotorAngleResponse> getMotorAngle() const;
    // The angle goes out taken into [0, 360); an angle that is not a finite number is
    // not sent. True when "code" is the text "200" or "msg" exactly "success".
    [[nodiscard]] QCoro::Task<bool> wyMoveMotor(WyMoveMotor move) const;
    // The same rule.
    [[nodiscard]] QCoro::Task<bool> wySetZeroPointMotor(QList<int> motorIds) const;
    // True only when "code" is the text "200".
    [[nodiscard]] QCoro::Task<bool> rebootMotor() const;
    // The reply as it came; a refusal throws RpcRefusedError.
    [[nodiscard]] QCoro::Task<HttpReply> setTargetRole(QList<SetTargetRoleTarget> targets) const;

    // Cruise paths. The reads return whatever code the reply carries.
    [[nodiscard]] QCoro::Task<GetCruisePathsResponse> getCruisePaths() const;
    [[nodiscard]] QCoro::Task<GetAvailableCruisePathOptionsResponse> getAvailableCruisePathOptions() const;
    // None when "code" is the text "200" or "msg" in any case is "success"; else an
    // error, with getRpcError's message when the exchange itself failed.
    [[nodiscard]] QCoro::Task<std::optional<ApiError>> setTargetCruisePath(SetTargetCruisePath params) const;
    // True when "code" is the text "200" or "msg" exactly "success".
    [[nodiscard]] QCoro::Task<bool> removeTargetCruisePath(RemoveTargetCruisePath params) const;
    // The same rule; sent as a list of items.
    [[nodiscard]] QCoro::Task<bool> setCruisePathConfig(QList<SetCruisePathConfigItem> items) const;

    // The reply unjudged: the dialogs take code "0" or "200" as done.
    [[nodiscard]] QCoro::Task<ResponseData> wyCalculateRefTargets720View(WyCalculateRefTargets720View request) const;

private:
    WyApiClient* _api;
};

}  // namespace client
