#pragma once

// The cloud side of the instrument client: whether a cloud login exists now, and the
// platform's two-way RPC relay. The cloud client and login state implement it.

#include "base/net/http_reply.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace client {

class RpcRelay {
public:
    virtual ~RpcRelay() = default;

    // Read before every relayed request; never waits.
    [[nodiscard]] virtual bool isLoggedIn() const = 0;

    // POSTs `jsonText` to the platform path "/api/rpc/twoway/<cloudSegment>" with the
    // user's authorization and returns the instrument's reply body as relayed.
    // `cloudSegment` is already one safe path segment. Throws on any failure, with the
    // text a toast shows.
    [[nodiscard]] virtual QCoro::Task<HttpReply> postTwoWay(QString cloudSegment, QByteArray jsonText) = 0;
};

}  // namespace client
