#pragma once

// What TargetBloc is told. Plain values; the callbacks report to the view that sent
// the event and are not called once the holder is closed. The live stream's
// initialisation results map onto TargetInitializeSucceededEvent.

#include "model/display_rect.h"
#include "model/target.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace client {

using TargetMessageCallback = std::function<void(const std::optional<QString>& message)>;

struct LoadTargetsFromCache {};
struct RequestTargets {};
struct TargetSelected {
    std::optional<QString> id;  // none clears the selection
};
struct TargetCreated {
    Target target;
    // None, or the refused cruise-path step's message ("" without one): created either way.
    TargetMessageCallback onDone;
    TargetMessageCallback onFailure;
};
struct TargetUpdated {
    Target target;
    std::function<void()> onSuccess;
    TargetMessageCallback onFailure;
};
struct TargetROIMoved {
    QString targetId;
    DisplayRect rect;  // on the 640 × 480 canvas
    TargetMessageCallback onFailure;
};
// Deletes the target and every target linked to it.
struct TargetDeleted {
    QString targetId;
};
struct TargetsBatchInitializeRequest {
    QStringList targets;
};
struct TargetInitializeSucceededEvent {
    QStringList targetIds;
};
struct TargetInitializeFailedEvent {
    QString targetId;
    QString error;
};
struct TargetsBatchDebugRequest {
    QStringList targetIds;
};

using TargetEvent = std::variant<LoadTargetsFromCache, RequestTargets, TargetSelected, TargetCreated, TargetUpdated,
                                 TargetROIMoved, TargetDeleted, TargetsBatchInitializeRequest,
                                 TargetInitializeSucceededEvent, TargetInitializeFailedEvent, TargetsBatchDebugRequest>;

}  // namespace client
