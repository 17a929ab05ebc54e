#pragma once

// The params of a test run ("wyTest"): per camera, the regions to measure once so the
// user can check them on the next picture. Written to the wire only.

#include "base/json.h"
#include "model/roi.h"

#include <QList>
#include <QString>

namespace client {

struct WyTestTarget {
    QString targetId;
    ROI roi;  // device pixels

    bool operator==(const WyTestTarget& other) const;  // regions by their JSON form
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct WyTestCameraTarget {
    int cameraId = 0;
    QList<WyTestTarget> targets;

    bool operator==(const WyTestCameraTarget&) const = default;
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct WyTestParams {
    QList<WyTestCameraTarget> cameraTargets;

    bool operator==(const WyTestParams&) const = default;
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

[[nodiscard]] size_t qHash(const WyTestTarget& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const WyTestCameraTarget& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const WyTestParams& v, size_t seed = 0);

}  // namespace client
