#pragma once

// An instrument RPC as one row: its method name, how its reply is judged, the log
// prefix of its reply, and how its value is read from the reply (the shape of
// "data"). WyApiClient::call() sends any row: it builds {"method", "params"}, sends
// it by postRpc (local or relayed), logs the reply, judges it and reads the value.
// A new call is one row in wy_api_calls.h plus its value type.

#include "base/json.h"
#include "base/net/http_reply.h"

#include <QString>

#include <type_traits>

namespace client {

enum class RpcJudgement {
    none,     // taken as it came; the caller reads a value or a flag from it
    refusal,  // an explicit refusal (isExplicitRefusal) throws RpcRefusedError
};

struct RpcMethod {
    const char* name;
    RpcJudgement judgement;
    const char* logPrefix = nullptr;  // the reply goes to the debug log under it
};

template <typename Value>
struct RpcCall {
    RpcMethod method;
    // The call's value; a reply of the wrong shape throws JsonError (uniform texts).
    Value (*read)(const HttpReply& reply);
};

// The instrument's reply envelope, {code, msg, data}, with "data" read as Data.
template <typename Data>
struct RpcEnvelope {
    QString code;
    QString msg;
    Data data;
};

// The shapes a value sits in. Each reads the JSON a value type's fromJson takes.
namespace rpc_shape {

// The reply itself: commands.
[[nodiscard]] HttpReply asReply(const HttpReply& reply);
// The reply itself, its body a required map: commands whose caller judges the body.
[[nodiscard]] HttpReply mapReply(const HttpReply& reply);
// The body, a required map.
[[nodiscard]] const Json& body(const HttpReply& reply);
// The same, as the JSON a value type's fromJson reads.
[[nodiscard]] Json bodyMap(const HttpReply& reply);
// A map body's "data", a required map.
[[nodiscard]] Json data(const HttpReply& reply);
// "data" of a map body, where any other body reads as null; it must be a map.
[[nodiscard]] Json dataOfAnyBody(const HttpReply& reply);
// "data" as a map; a null body or an absent or null "data" reads as {}.
[[nodiscard]] Json dataOrEmpty(const HttpReply& reply);

// Value::fromJson of the JSON a shape gives.
template <typename Value, Json (*Shape)(const HttpReply&)>
[[nodiscard]] Value value(const HttpReply& reply)
{
    return Value::fromJson(Shape(reply));
}

// An envelope (RpcEnvelope or a type of the same three members): "code" and "msg"
// required texts, "data" a required map read by its type's fromJson, or taken as it
// is (null when absent) when its type is Json.
template <typename Envelope>
[[nodiscard]] Envelope envelope(const HttpReply& reply)
{
    using Data = decltype(Envelope::data);
    const Json& map = body(reply);
    Envelope out;
    out.code = json::read<QString>(map, "code");
    out.msg = json::read<QString>(map, "msg");
    if constexpr (std::is_same_v<Data, Json>)
        out.data = json::readOr<Json>(map, "data", Json());
    else
        out.data = Data::fromJson(json::readObject(map, "data"));
    return out;
}

}  // namespace rpc_shape

// {"method": name, "params": params}, the request every RPC sends.
[[nodiscard]] Json rpcRequest(const char* method, Json params);

}  // namespace client
