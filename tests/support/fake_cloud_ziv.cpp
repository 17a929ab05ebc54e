/*
 * Serves calls as POST requests under "/r/" that carry their arguments as a JSON object, answers
 * them in a status/msg/data envelope, and reads past calls back from the HTTP server's request
 * log.
 */
#include "support/fake_cloud.h"

namespace support {

using client::Json;

namespace {

QString zivPath(const QString& method) { return QStringLiteral("/r/") + method; }

}  // namespace

void FakeCloud::serveZiv(const QString& method, ZivHandler handler)
{
    serve("POST", zivPath(method), [handler = std::move(handler)](const RecordedRequest& request) {
        // Checked before the handler runs, so every handler can rely on receiving a JSON object.
        const auto arguments = client::json::tryParse(request.body);
        if (!arguments || !arguments->is_object())
            return plainTextBadRequest("Request body must be a JSON object");
        return handler(*arguments);
    });
}

void FakeCloud::serveZiv(const QString& method, FakeResponse response)
{
    serveZiv(method, [response = std::move(response)](const Json&) { return response; });
}

FakeResponse FakeCloud::zivOk(const Json& data)
{
    Json body = Json::object();
    body["status"] = 0;
    body["msg"] = "success";
    body["data"] = data;
    return FakeResponse::json(body);
}

FakeResponse FakeCloud::zivRefusal(int status, const QString& msg)
{
    // Built through the same FakeResponse::json() call as zivOk(), so the client can tell a
    // refusal only by the body.
    Json body = Json::object();
    body["status"] = status;
    body["msg"] = client::str(msg);
    body["data"] = nullptr;
    return FakeResponse::json(body);
}

QList<Json> FakeCloud::zivCalls(const QString& method) const
{
    QList<Json> calls;
    for (const auto& request : _http.requestsTo(zivPath(method))) {
        // Calls refused for a bad body are listed too, as null when the body was not JSON.
        if (request.method == "POST")
            calls.append(client::json::tryParse(request.body).value_or(Json()));
    }
    return calls;
}

}  // namespace support
