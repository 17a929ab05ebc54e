/*
 * Turns the target store's cruise placements and role entries into the M7 client's parameter types
 * and awaits the call.
 */
#include "store/m7_target_pan_tilt.h"

#include "instrument/rpc/m7/m7_wy_api_client.h"

namespace client {

QCoro::Task<std::optional<ApiError>> M7TargetPanTilt::setTargetCruisePath(TargetCruisePlacement placement)
{
    SetTargetCruisePath params;
    params.cruisingPath = static_cast<int>(placement.cruisingPath);
    params.cruisingPoint = static_cast<int>(placement.cruisingPoint);
    params.targets = placement.targets;
    params.basePointTarget = placement.basePointTarget;
    // Lives in the coroutine frame, so it outlasts the awaited call.
    const M7WyApiClient m7(_api);
    co_return co_await m7.setTargetCruisePath(std::move(params));
}

QCoro::Task<> M7TargetPanTilt::setTargetRole(QList<TargetRoleEntry> targets)
{
    QList<SetTargetRoleTarget> sent;
    // Filled by position, so the order must match SetTargetRoleTarget's fields.
    for (const auto& t : targets)
        sent.append({t.targetId, t.role, t.linkId});
    // The call's return value is dropped; the caller gets none.
    const M7WyApiClient m7(_api);
    (void)co_await m7.setTargetRole(std::move(sent));
}

}  // namespace client
