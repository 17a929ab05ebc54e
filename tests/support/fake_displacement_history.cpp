/*
 * Answers "getDisplacementHistory" on a FakeInstrument with generated readings. The test sets up
 * series, odd records and faults; each call is logged, then checked for a fault, and otherwise
 * gets a page computed from the timestamps alone. No reading is stored, and the place in a series
 * comes from the request's own cursor.
 */
#include "support/fake_displacement_history.h"

#include <algorithm>

namespace support {

using client::Json;

FakeDisplacementHistory::FakeDisplacementHistory(FakeInstrument& instrument) : _instrument(instrument)
{
    _instrument.onRpc(QStringLiteral("getDisplacementHistory"), [this](const RpcCall& call) { return _answer(call); });
}

void FakeDisplacementHistory::addSeries(const QString& targetId, qint64 firstTs, qint64 lastTs, qint64 stepMs)
{
    // A step of at least 1 keeps the division in _answer() valid and its loop moving forward. A
    // second series for the same target replaces the first.
    _series.insert(targetId, {firstTs, lastTs, std::max<qint64>(stepMs, 1)});
}

void FakeDisplacementHistory::addOddRecord(const QString& targetId, Json record)
{
    _odd[targetId].append(std::move(record));
}

void FakeDisplacementHistory::failRequest(int index, FakeResponse response)
{
    _faults.insert(index, std::move(response));
}

Json FakeDisplacementHistory::record(const QString& targetId, qint64 ts)
{
    // Seconds into the day, so values repeat every 24 hours. For ts 43200000 the phase is 43200,
    // giving sigmaX 43.2, sigmaY -86.4, x 532 and y -232.
    const double phase = static_cast<double>(ts % 86400000) / 1000.0;
    return {{"targetId", targetId.toStdString()},
            {"ts", ts},
            {"sigmaX", phase * 0.001},
            {"sigmaY", -phase * 0.002},
            {"x", 100.0 + phase * 0.01},
            {"y", 200.0 - phase * 0.01},
            {"r", 0.5},
            {"filtered", ts % 2 == 0},
            {"inserted", false}};
}

FakeResponse FakeDisplacementHistory::_answer(const RpcCall& call)
{
    // Taken before the append, so the first request is 0; requests answered with a fault count as
    // well.
    const int index = static_cast<int>(_requests.size());
    _requests.append(call.params);
    // The longer of the two delays applies. Returning here leaves the target's odd records in
    // place for its next regular page.
    if (const auto fault = _faults.find(index); fault != _faults.end())
        return fault->delayed(std::max(fault->delayMs, _delayMs));
    const Json& p = call.params;
    const QString target = QString::fromStdString(p.value("targetId", std::string()));
    const qint64 start = p.value("startTs", qint64(0));
    const qint64 end = p.value("endTs", qint64(0));
    const qint64 limit = std::max<qint64>(p.value("limit", qint64(0)), 1);
    qint64 from = start;
    // The cursor is exclusive, so afterTs 5000 starts the search at 5001.
    if (p.contains("afterTs") && p["afterTs"].is_number_integer())
        from = std::max(from, p["afterTs"].get<qint64>() + 1);
    Json records = Json::array();
    bool hasMore = false;
    if (const auto series = _series.find(target); series != _series.end()) {
        const Series& s = *series;
        qint64 ts = std::max(from, s.first);
        // Rounds up to the series' grid: with first 1000 and step 500, ts 1600 gives (600 + 499) /
        // 500 = 2 steps, hence 2000, while 1500 stays 1500.
        ts = s.first + (ts - s.first + s.step - 1) / s.step * s.step;  // the first reading at or after
        const qint64 last = std::min(end, s.last);
        for (; ts <= last; ts += s.step) {
            // Tested before adding, so hasMore is set only if a further reading exists in the
            // range; a page that ends exactly at the limit reports false.
            if (static_cast<qint64>(records.size()) == limit) {
                hasMore = true;
                break;
            }
            records.push_back(record(target, ts));
        }
    }
    // These come on top of the limit and do not affect hasMore; take() removes them, so they are
    // served once.
    for (auto& odd : _odd.take(target))
        records.push_back(std::move(odd));
    return _instrument.ok({{"records", records}, {"hasMore", hasMore}}).delayed(_delayMs);
}

}  // namespace support
