/*
 * Fetches the device id and pages of displacement history from an instrument as JSON over HTTP.
 * Both requests pass through _data(), which checks the HTTP status, the JSON and the envelope's
 * own verdict before handing on the "data" part. The two public calls then check the shape of that
 * part themselves. A bad envelope fails the whole call, while a bad record costs only itself.
 */
#include "instrument_history.h"

#include "job_failure.h"

#include <cmath>

namespace wydata {
namespace {

using nlohmann::json;

// Accepts 200 or 0, as a number or as text; with any other code, or none, a msg of exactly
// "success" decides.
bool succeeded(const json& envelope)
{
    const auto code = envelope.find("code");
    if (code != envelope.end()) {
        if (code->is_string() && (*code == "200" || *code == "0"))
            return true;
        if (code->is_number_integer() && (*code == 200 || *code == 0))
            return true;
    }
    const auto msg = envelope.find("msg");
    return msg != envelope.end() && msg->is_string() && *msg == "success";
}

// Takes the first of the three keys that holds non-empty text, else the code: {"code": 7, "msg":
// ""} gives "code 7".
std::string refusalText(const json& envelope)
{
    for (const char* key : {"msg", "message", "error"}) {
        const auto found = envelope.find(key);
        if (found != envelope.end() && found->is_string() && !found->get<std::string>().empty())
            return found->get<std::string>();
    }
    const auto code = envelope.find("code");
    return "code " + (code == envelope.end() ? std::string("none") : code->dump());
}

// False for a missing key, for a number sent as text such as "1.5" and for a value that is not
// finite; page() then drops the record.
bool readNumber(const json& record, const char* key, double& out)
{
    const auto found = record.find(key);
    if (found == record.end() || !found->is_number())
        return false;
    out = found->get<double>();
    return std::isfinite(out);
}

// A missing or null flag counts as false and is fine; any other non-boolean, such as 1 or "true",
// makes the record malformed.
bool readFlag(const json& record, const char* key, bool& out)
{
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) {
        out = false;
        return true;
    }
    if (!found->is_boolean())
        return false;
    out = found->get<bool>();
    return true;
}

}  // namespace

InstrumentHistory::InstrumentHistory(const std::string& baseUrl, int timeoutMs)
    : _base(parseHttpBase(baseUrl)), _timeoutMs(timeoutMs)
{
}

json InstrumentHistory::_data(const HttpReply& reply, const char* what)
{
    if (reply.status != 200)
        throw JobFailure(std::string(what) + ": HTTP status " + std::to_string(reply.status));
    // With exceptions turned off, a parse error comes back as a discarded value, so it can be
    // reported as a JobFailure like the rest.
    json envelope = json::parse(reply.body, nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object())
        throw JobFailure(std::string(what) + ": the reply is no JSON object");
    if (!succeeded(envelope))
        throw JobFailure(std::string(what) + " refused: " + refusalText(envelope));
    // Missing data becomes null, which both callers refuse by their own type checks.
    return envelope.value("data", json());
}

std::string InstrumentHistory::deviceId()
{
    const json data = _data(_http.send(_base, "GET", "/api/attribute", {}, _timeoutMs, kMaxReplyBytes), "attributes");
    if (data.is_object()) {
        const auto client = data.find("client");
        if (client != data.end() && client->is_object()) {
            const auto id = client->find("deviceId");
            if (id != client->end() && id->is_string())
                return id->get<std::string>();
        }
    }
    // Reached when any level of data.client.deviceId is missing or has the wrong type.
    throw JobFailure("attributes: the reply names no device id");
}

HistoryPage InstrumentHistory::page(const HistoryQuery& query)
{
    // afterTs is sent as null rather than left out when the query has none.
    const json body = {
        {"method", "getDisplacementHistory"},
        {"params",
         {{"targetId", query.targetId},
          {"startTs", query.startTs},
          {"endTs", query.endTs},
          {"afterTs", query.afterTs ? json(*query.afterTs) : json(nullptr)},
          {"limit", query.limit}}},
    };
    const json data = _data(_http.send(_base, "POST", "/api/rpc", body.dump(), _timeoutMs, kMaxReplyBytes),
                            "getDisplacementHistory");
    // The order matters: `data` is const, and reading a missing key with [] on a const json is
    // undefined, so contains() has to come first.
    if (!data.is_object() || !data.contains("records") || !data["records"].is_array())
        throw JobFailure("getDisplacementHistory: the reply holds no records");
    HistoryPage page;
    const auto more = data.find("hasMore");
    // Anything but a true boolean counts as no more pages, a missing key included.
    page.hasMore = more != data.end() && more->is_boolean() && more->get<bool>();
    for (const auto& item : data["records"]) {
        if (!item.is_object()) {
            ++page.malformed;
            continue;
        }
        const auto ts = item.find("ts");
        const bool tsOk = ts != item.end() && ts->is_number_integer();
        const auto id = item.find("targetId");
        // Done before the values are checked, so the times show how far the page reached even if
        // its last records are malformed. A record with ts 300 and x "a" adds its time here,
        // raises `malformed` and stays out of `records`.
        if (tsOk && id != item.end() && id->is_string())
            page.times.emplace_back(id->get<std::string>(), ts->get<std::int64_t>());
        HistoryRecord record;
        // && stops at the first failure, so `id` is never dereferenced when the key is missing; a
        // half-filled record is simply thrown away.
        const bool ok = tsOk && id != item.end() && id->is_string() && readNumber(item, "sigmaX", record.sigmaX) &&
                        readNumber(item, "sigmaY", record.sigmaY) && readNumber(item, "x", record.x) &&
                        readNumber(item, "y", record.y) && readNumber(item, "r", record.r) &&
                        readFlag(item, "filtered", record.filtered) && readFlag(item, "inserted", record.inserted);
        if (!ok) {
            ++page.malformed;
            continue;
        }
        record.targetId = id->get<std::string>();
        record.ts = ts->get<std::int64_t>();
        page.records.push_back(std::move(record));
    }
    return page;
}

}  // namespace wydata
