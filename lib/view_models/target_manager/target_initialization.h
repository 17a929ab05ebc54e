#pragma once

// What the pan/tilt managers' initialization decides apart from any widget: the
// rotation directions, the cruise entries its dropdowns offer, the texts it takes,
// the checks in their fixed order and the 720-view request it sends for one cruise
// point of one camera. The M7 manager always initialises camera 0 and has no
// exposure threshold; the M9 manager names the selected camera and checks one.

#include "instrument/rpc/m7/wy_calculate_ref_targets_720_view.h"
#include "model/target.h"
#include "state/same_object.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace client::initialization {

struct RotationDirection {
    QString value;  // as sent
    QString label;
};
// Dropdown order; labels in the current language.
[[nodiscard]] QList<RotationDirection> rotationDirections();

// The dialog's inputs; the screen keeps them from one opening to the next.
struct InitValues {
    std::optional<qint64> path;
    std::optional<qint64> point;
    QString direction = QStringLiteral("Left");
    QString gainX = QStringLiteral("0");
    QString gainY = QStringLiteral("0");
    // Checked but never sent; none where the dialog has no such input.
    std::optional<QString> exposureThreshold;
};

// Distinct paths of all targets that have one, ascending.
[[nodiscard]] std::vector<qint64> initPathEntries(const QList<SameObject<Target>>& targets);
// Distinct own points of the path's targets, ascending; none without a path. Points
// reached only through a transition are not offered.
[[nodiscard]] std::vector<qint64> initPointEntries(const QList<SameObject<Target>>& targets,
                                                   std::optional<qint64> path);

// An optional sign and ASCII digits that fit an int; anything else is none.
[[nodiscard]] std::optional<int> parseGain(const QString& text);
// An integer text (as a gain) from 0 to 255.
[[nodiscard]] bool exposureThresholdValid(const QString& text);

// The camera's targets of the path and of the point, own or by transition, in list
// order. An absent path or point matches only an absent one.
[[nodiscard]] QList<Target> initializedTargets(const QList<SameObject<Target>>& targets, qint64 cameraId,
                                               std::optional<qint64> path, std::optional<qint64> point);

// The checks in the order they run; the first that fails stops the start.
enum class InitRefusal { noTarget, transferRoiMissing, exposureThreshold, gainX, gainY, noPath, noPoint };
[[nodiscard]] QString refusalText(InitRefusal refusal);

using InitPlan = std::variant<InitRefusal, WyCalculateRefTargets720View>;
// The request for `cameraId`, which also finds the transition points.
[[nodiscard]] InitPlan planInitialization(const QList<SameObject<Target>>& targets, const InitValues& values,
                                          qint64 cameraId);

// Code "0" or "200"; a "success" msg beside another code is a refusal.
[[nodiscard]] bool initializationAccepted(const ResponseData& reply);

}  // namespace client::initialization
