#pragma once

// The commands of the pan/tilt family that answer a flag: the exchange's reply judged
// by a rule, every failure logged and turned into false.

#include "base/net/http_reply.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client::m7 {

using ReplyRule = bool (*)(const HttpReply&);

// `refusedPrefix`, when given, logs a reply the rule refuses; `errorPrefix` logs a
// failure of the exchange (transport, a body that is not a map). Cancelled passes.
[[nodiscard]] QCoro::Task<bool> flagCommand(QCoro::Task<HttpReply> exchange, ReplyRule rule,
                                            std::optional<QString> refusedPrefix, QString errorPrefix);

}  // namespace client::m7
