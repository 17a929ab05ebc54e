#pragma once

// The latest value of each metric a monitoring point measures, as its floor-plan card
// shows them: the codes from the point's `fields` attribute, then one latest-values
// read of exactly those keys. UI thread; the client outlives the call.

#include "cloud/model/entity_id.h"
#include "cloud/model/kv_entry.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace client {

struct MarkLatestValues {
    QStringList codes;  // in stored order
    // Per code; a code without a number maps to none or is missing.
    QHash<QString, std::optional<double>> values;

    [[nodiscard]] std::optional<double> valueOf(const QString& code) const { return values.value(code); }
};

// The codes of a stored `fields` value: a text that is the JSON text of a list gives
// its elements as texts, other JSON gives none, a text that is no JSON is the one
// code; an empty text or another kind gives none.
[[nodiscard]] QStringList markMetricCodes(const std::optional<cloud::KvValue>& fields);

// A latest value as the card reads it: a number as it is, a plain text trimmed and
// read as a decimal number; a truth value, JSON or an unreadable text give none.
[[nodiscard]] std::optional<double> markMetricValue(const cloud::KvValue& value, bool isJson);

// Reads the point's codes, then the latest values of those keys (no second read
// without a code). Raises what the platform raises.
[[nodiscard]] QCoro::Task<MarkLatestValues> loadMarkLatestValues(cloud::ThingsboardClient& client,
                                                                 cloud::EntityId pointId);

}  // namespace client
