/*
 * Reads reply values out of their envelope and builds the request object. Readers that insist on a
 * map go through body(); they differ in what they accept as "data".
 */
#include "instrument/rpc/common/rpc_call.h"

namespace client {

namespace rpc_shape {

HttpReply asReply(const HttpReply& reply)
{
    return reply;
}

HttpReply mapReply(const HttpReply& reply)
{
    (void)body(reply);
    return reply;
}

const Json& body(const HttpReply& reply)
{
    return json::expectObject(reply.body, "reply body");
}

Json bodyMap(const HttpReply& reply)
{
    return body(reply);
}

Json data(const HttpReply& reply)
{
    return json::readObject(body(reply), "data");
}

Json dataOfAnyBody(const HttpReply& reply)
{
    // A body that is not a map turns into null here, so the failure names "data" and not the reply
    // body.
    Json data = reply.body.is_object() ? json::readOr<Json>(reply.body, "data", Json()) : Json();
    json::expectObject(data, json::keyLabel("data"));
    return data;
}

Json dataOrEmpty(const HttpReply& reply)
{
    // Tested before body(), which requires a map and would reject null.
    if (reply.body.is_null())
        return Json::object();
    const Json* data = json::readObjectOpt(body(reply), "data");
    return data ? *data : Json::object();
}

}  // namespace rpc_shape

Json rpcRequest(const char* method, Json params)
{
    Json request = Json::object();
    request["method"] = method;
    request["params"] = std::move(params);
    return request;
}

}  // namespace client
