#pragma once

// Where a sync takes an instrument's stored readings from. No documented endpoint
// serves them, so this one adapter holds our own RPC for it; replacing the class
// is all a real endpoint needs.
//
//   GET  <base>/api/attribute          -> {code, msg, data: {client: {deviceId}}}
//   POST <base>/api/rpc {"method": "getDisplacementHistory", "params": {"targetId",
//        "startTs", "endTs", "afterTs" (exclusive, null at first), "limit"}}
//                                      -> {code, msg, data: {records: [...], hasMore}}

#include "http_client.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wydata {

struct HistoryRecord {
    std::string targetId;
    std::int64_t ts = 0;
    double sigmaX = 0, sigmaY = 0, x = 0, y = 0, r = 0;
    bool filtered = false;
    bool inserted = false;
};

struct HistoryPage {
    // A record that is not well formed (a value that is no finite number, a time
    // that is no integer) is left out and counted here.
    std::vector<HistoryRecord> records;
    int malformed = 0;
    // The target and time of every record that names both, well formed or not.
    std::vector<std::pair<std::string, std::int64_t>> times;
    bool hasMore = false;
};

struct HistoryQuery {
    std::string targetId;
    std::int64_t startTs = 0;
    std::int64_t endTs = 0;
    std::optional<std::int64_t> afterTs;
    int limit = 5000;
};

class InstrumentHistory {
public:
    static constexpr std::size_t kMaxReplyBytes = 32 * 1024 * 1024;

    // Throws JobFailure for a base address other than http://host:port.
    InstrumentHistory(const std::string& baseUrl, int timeoutMs);

    // The instrument's id. Throws JobFailure, or HttpAborted.
    [[nodiscard]] std::string deviceId();
    // One page of a target's readings, in time order. Throws JobFailure, or HttpAborted.
    [[nodiscard]] HistoryPage page(const HistoryQuery& query);

    // From any thread: ends the request in flight.
    void abort() { _http.abort(); }

private:
    nlohmann::json _data(const HttpReply& reply, const char* what);

    HttpBase _base;
    int _timeoutMs;
    HttpClient _http;
};

}  // namespace wydata
