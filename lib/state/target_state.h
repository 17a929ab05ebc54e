#pragma once

// The targets of one open instrument as TargetBloc holds them, and the progress of
// their reference-point initialisation.

#include "model/target.h"
#include "state/same_object.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace client {

struct TargetState final {
    // In the instrument's order. Targets have no value equality: a state compares
    // equal only while it holds the very same target objects.
    QList<SameObject<Target>> targets;
    std::optional<QString> selectedTargetId;
    bool isLoading = false;  // a reload from the instrument is running
    QMap<QString, QDateTime> initializingTargets;  // local time of the request
    QSet<QString> initializedTargets;
    QMap<QString, QString> initializationErrors;

    bool operator==(const TargetState&) const = default;

    // The first target with the id.
    [[nodiscard]] std::optional<SameObject<Target>> find(const QString& targetId) const;
    [[nodiscard]] static QList<SameObject<Target>> wrap(const QList<Target>& targets);
};

}  // namespace client
