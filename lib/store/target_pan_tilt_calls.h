#pragma once

// The two pan/tilt calls the target store needs on rotatable instruments: placing a
// target on a cruise point and setting its role. The pan/tilt client provides them;
// tests give a scripted stand-in.

#include "instrument/rpc/common/api_error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

struct TargetCruisePlacement {
    qint64 cruisingPath = 0;
    qint64 cruisingPoint = 0;
    QStringList targets;
    std::optional<QString> basePointTarget;  // the point's reference target
    bool operator==(const TargetCruisePlacement&) const = default;
};

struct TargetRoleEntry {
    QString targetId;
    QString role;
    std::optional<QString> linkId;
    bool operator==(const TargetRoleEntry&) const = default;
};

class TargetPanTiltCalls {
public:
    virtual ~TargetPanTiltCalls() = default;
    // "setTargetCruisePath" without fallback, order or setting. None when accepted,
    // else the refusal; never throws (Cancelled aside).
    [[nodiscard]] virtual QCoro::Task<std::optional<ApiError>> setTargetCruisePath(TargetCruisePlacement placement) = 0;
    // "setTargetRole"; the reply is not examined, a failed exchange throws.
    [[nodiscard]] virtual QCoro::Task<> setTargetRole(QList<TargetRoleEntry> targets) = 0;
};

}  // namespace client
