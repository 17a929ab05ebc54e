#pragma once

// The instrument's stored readings, as our sync asks for them: "getDisplacementHistory"
// on a FakeInstrument, served from one generated series per target (a reading every
// step from a first to a last time, values made from the time), paged by time after
// an exclusive cursor. Faults: the answer of any one request replaced (HTTP 500, bad
// JSON, a refusal, a delay), a delay on every request, and odd records served once
// with a target's next page. Every request's params are logged.

#include "support/fake_instrument.h"

#include <QList>
#include <QMap>
#include <QString>

namespace support {

class FakeDisplacementHistory {
public:
    explicit FakeDisplacementHistory(FakeInstrument& instrument);

    void addSeries(const QString& targetId, qint64 firstTs, qint64 lastTs, qint64 stepMs);
    // Served with the target's next page, after its readings, once.
    void addOddRecord(const QString& targetId, client::Json record);
    // The answer of request number `index` (from 0, counting every request).
    void failRequest(int index, FakeResponse response);
    void setDelayMs(int ms) { _delayMs = ms; }

    // The reading of a series at `ts`, as it is served.
    [[nodiscard]] static client::Json record(const QString& targetId, qint64 ts);

    [[nodiscard]] const QList<client::Json>& requests() const { return _requests; }

private:
    struct Series {
        qint64 first = 0;
        qint64 last = 0;
        qint64 step = 1;
    };

    FakeResponse _answer(const RpcCall& call);

    FakeInstrument& _instrument;
    QMap<QString, Series> _series;
    QMap<QString, QList<client::Json>> _odd;
    QMap<int, FakeResponse> _faults;
    QList<client::Json> _requests;
    int _delayMs = 0;
};

}  // namespace support
