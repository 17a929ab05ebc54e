#pragma once

// The instrument's RPCs, one row each: method, judgement, log prefix of the reply,
// and the shape the value is read from. WyApiClient's typed calls send these rows;
// a new call is a row here plus its value type.

#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/rpc_call.h"
#include "instrument/rpc/device_time_info.h"
#include "instrument/rpc/isp_item.h"
#include "instrument/rpc/light_list.h"
#include "instrument/rpc/measure_schedule_response.h"
#include "instrument/rpc/net_config.h"
#include "instrument/rpc/wifi_info.h"
#include "model/device_attributes.h"
#include "model/target.h"

#include <QList>

namespace client {

// getTargets: an empty body is no targets; otherwise "data" must be a map whose
// "targets", when a list, holds the targets. An item that cannot be read is logged
// and left out; the others are still read.
[[nodiscard]] QList<Target> readTargets(const HttpReply& reply);

// getAttribute asked for "isp": the list under "data", "client", "isp", every item
// read as an IspItem; a reply without that list throws JsonError.
[[nodiscard]] QList<IspItem> readIspItems(const HttpReply& reply);

// The schedule calls: a map body, nested or flat (MeasureScheduleResponse::fromRpcJson).
[[nodiscard]] MeasureScheduleResponse readMeasureScheduleReply(const HttpReply& reply);

namespace rpc {

inline constexpr auto none = RpcJudgement::none;
inline constexpr auto refusal = RpcJudgement::refusal;

// Targets, attributes, pictures.
inline constexpr RpcCall<QList<Target>> getTargets{{"getTargets", none}, &readTargets};
inline constexpr RpcCall<HttpReply> setTarget{{"setTarget", refusal, "setTargets-response: "}, &rpc_shape::asReply};
inline constexpr RpcCall<HttpReply> addTarget{{"addTarget", refusal, "addTarget-response: "}, &rpc_shape::asReply};
inline constexpr RpcCall<HttpReply> deleteTarget{{"deleteTarget", refusal}, &rpc_shape::asReply};
inline constexpr RpcCall<DeviceAttributes> getAttribute{{"getAttribute", none, "getAttribute-rpc:"},
                                                        &rpc_shape::value<DeviceAttributes, rpc_shape::data>};
inline constexpr RpcCall<HttpReply> wySetAttributes{{"wySetAttributes", none}, &rpc_shape::asReply};
inline constexpr RpcCall<HttpReply> setDeviceName{{"setDeviceName", refusal}, &rpc_shape::asReply};
inline constexpr RpcCall<HttpReply> wyGetLatestPicture{{"wyGetLatestPicture", refusal}, &rpc_shape::asReply};

// Light, imaging, test runs.
inline constexpr RpcCall<LightList> getInfraRedPWM{{"getInfraRedPWM", none}, &rpc_shape::value<LightList, rpc_shape::dataOfAnyBody>};
inline constexpr RpcCall<HttpReply> setInfraRedPWM{{"setInfraRedPWM", refusal, "发送补光灯回复："},
                                                   &rpc_shape::asReply};
inline constexpr RpcCall<QList<IspItem>> getIsp{{"getAttribute", none}, &readIspItems};
inline constexpr RpcCall<HttpReply> ispCtl{{"ispCtl", refusal}, &rpc_shape::asReply};
inline constexpr RpcCall<HttpReply> wyTest{{"wyTest", refusal}, &rpc_shape::asReply};

// Time and time zone.
inline constexpr RpcCall<GetSysTimeResponse> getSysTime{{"getSysTime", none, "getSysTime: "},
                                                        &rpc_shape::envelope<GetSysTimeResponse>};
inline constexpr RpcCall<SetSysTimeResponse> setSysTime{{"setSysTime", refusal, "setSysTime: "},
                                                        &rpc_shape::envelope<SetSysTimeResponse>};
inline constexpr RpcCall<SetTimeZoneResponse> setTimeZone{{"setTimeZone", refusal, "setTimeZone: "},
                                                          &rpc_shape::envelope<SetTimeZoneResponse>};
inline constexpr RpcCall<GetAvailableTimezonesResponse> getAvailableTimezones{
    {"getAvailableTimezones", none, "getAvailableTimezones: "}, &rpc_shape::envelope<GetAvailableTimezonesResponse>};
inline constexpr RpcCall<HttpReply> ntpTimeSync{{"ntpTimeSync", refusal}, &rpc_shape::asReply};

// Network and Wi-Fi. The replies' code is not read; a change the instrument refuses
// still fails, so a panel never takes a refusal for done.
inline constexpr RpcCall<GetNetConfigResponse> getNetConfig{{"getNetConfig", none, "getNetConfig: "},
                                                            &rpc_shape::value<GetNetConfigResponse, rpc_shape::bodyMap>};
inline constexpr RpcCall<SetNetConfigResponse> setNetConfig{{"setNetConfig", refusal, "setNetConfig: "},
                                                            &rpc_shape::value<SetNetConfigResponse, rpc_shape::bodyMap>};
inline constexpr RpcCall<WifiInfo> getWifi{{"getWifi", none, "getWifi: "}, &rpc_shape::value<WifiInfo, rpc_shape::data>};
inline constexpr RpcCall<WifiInfo> setWifi{{"setWifi", refusal, "setWifi: "}, &rpc_shape::value<WifiInfo, rpc_shape::data>};

// Measurement schedule, start, stop, wake. The schedule's editor and the start and
// stop callers judge the replies themselves.
inline constexpr RpcCall<MeasureScheduleResponse> getMeasureSchedule{
    {"getMeasureSchedule", none, "getMeasureSchedule: "}, &readMeasureScheduleReply};
inline constexpr RpcCall<MeasureScheduleResponse> setMeasureSchedule{
    {"setMeasureSchedule", none, "setMeasureSchedule: "}, &readMeasureScheduleReply};
inline constexpr RpcCall<MeasureScheduleResponse> clearMeasureSchedule{
    {"clearMeasureSchedule", none, "clearMeasureSchedule: "}, &readMeasureScheduleReply};
inline constexpr RpcCall<HttpReply> startMeasurement{{"startMeasurement", none, "Start measurement response: "},
                                                     &rpc_shape::asReply};
inline constexpr RpcCall<HttpReply> wyStopMeasure{{"wyStopMeasure", none, "Stop measurement response: "},
                                                  &rpc_shape::asReply};
inline constexpr RpcCall<bool> wake{{"wake", none}, &isWakeAccepted};

// Power.
inline constexpr RpcCall<HttpReply> shutdown{{"shutdown", refusal}, &rpc_shape::asReply};
inline constexpr RpcCall<HttpReply> reboot{{"reboot", refusal}, &rpc_shape::asReply};

}  // namespace rpc
}  // namespace client
