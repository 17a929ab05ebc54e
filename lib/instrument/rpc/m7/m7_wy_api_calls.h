#pragma once

// The pan/tilt family's RPCs, one row each, sent through WyApiClient::call like the
// rows of wy_api_calls.h. Commands that answer a flag read a map reply and judge it in
// M7WyApiClient with the rule their method names.

#include "instrument/rpc/common/rpc_call.h"
#include "instrument/rpc/m7/available_cruise_path.h"
#include "instrument/rpc/m7/cruise_path.h"
#include "instrument/rpc/m7/wy_calculate_ref_targets_720_view.h"
#include "instrument/rpc/m7/wy_move_motor.h"

namespace client::rpc::m7 {

inline constexpr auto none = RpcJudgement::none;
inline constexpr auto refusal = RpcJudgement::refusal;

// Motors and target roles.
inline constexpr RpcCall<GetMotorAngleResponse> getMotorAngle{
    {"getMotorAngle", none}, &rpc_shape::value<GetMotorAngleResponse, rpc_shape::bodyMap>};
inline constexpr RpcCall<HttpReply> wyMoveMotor{{"wyMoveMotor", none}, &rpc_shape::mapReply};
inline constexpr RpcCall<HttpReply> wySetZeroPointMotor{{"wySetZeroPointMotor", none}, &rpc_shape::mapReply};
inline constexpr RpcCall<HttpReply> rebootMotor{{"rebootMotor", none}, &rpc_shape::mapReply};
inline constexpr RpcCall<HttpReply> setTargetRole{{"setTargetRole", refusal}, &rpc_shape::asReply};

// Cruise paths.
inline constexpr RpcCall<GetCruisePathsResponse> getCruisePaths{
    {"getCruisePaths", none}, &rpc_shape::value<GetCruisePathsResponse, rpc_shape::bodyMap>};
inline constexpr RpcCall<GetAvailableCruisePathOptionsResponse> getAvailableCruisePathOptions{
    {"getAvailableCruisePathOptions", none},
    &rpc_shape::value<GetAvailableCruisePathOptionsResponse, rpc_shape::bodyMap>};
inline constexpr RpcCall<HttpReply> setTargetCruisePath{{"setTargetCruisePath", none}, &rpc_shape::mapReply};
inline constexpr RpcCall<HttpReply> removeTargetCruisePath{{"removeTargetCruisePath", none}, &rpc_shape::mapReply};
inline constexpr RpcCall<HttpReply> setCruisePathConfig{{"setCruisePathConfig", none, "setCruisePathConfig:"},
                                                        &rpc_shape::mapReply};

// 720-view initialisation: the callers judge the code.
inline constexpr RpcCall<ResponseData> wyCalculateRefTargets720View{
    {"wyCalculateRefTargets720View", none}, &rpc_shape::value<ResponseData, rpc_shape::bodyMap>};

}  // namespace client::rpc::m7
