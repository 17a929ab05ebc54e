#pragma once

// The HTTP client of the instrument traffic: one QNetworkAccessManager, no proxy,
// redirects only to the same origin, and a reply time-out on the injected clock so a
// hung instrument never holds a caller for ever. A status from 200 to 299 completes a
// request; anything else throws HttpException.

#include "client/api/common/http_reply.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace client {

class Clock;

class InstrumentHttp final {
public:
    InstrumentHttp(int timeoutMs, Clock& clock);

    [[nodiscard]] QCoro::Task<HttpReply> get(QUrl url);
    // `jsonText` goes out as it is, with the content type "application/json".
    [[nodiscard]] QCoro::Task<HttpReply> post(QUrl url, QByteArray jsonText);

    [[nodiscard]] int timeoutMs() const { return _timeoutMs; }

private:
    [[nodiscard]] QCoro::Task<HttpReply> _send(QByteArray verb, QUrl url, QByteArray body);

    QNetworkAccessManager _manager;
    int _timeoutMs;
    Clock& _clock;
};

}  // namespace client
