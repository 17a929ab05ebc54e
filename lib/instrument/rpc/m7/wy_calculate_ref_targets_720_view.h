#pragma once

// The 720-view initialisation of a rotatable instrument: one camera's settings, the
// chosen cruise path and point, a direction and the targets with their regions; the
// instrument works out the reference targets. Also ResponseData, the plain
// {code, msg, data} reply it answers in.

#include "base/json.h"
#include "model/roi.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

struct RefViewTarget {
    static constexpr double kDefaultMeasureDistance = 50;

    int cameraId = 0;
    QString targetId;
    double actualMeasureDistance = kDefaultMeasureDistance;
    ROI roi;  // device pixels
    bool reInstall = false;
    bool isBasePoint = false;

    bool operator==(const RefViewTarget& other) const;  // regions by their JSON form

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct CameraTarget {
    static constexpr int kDuration = 5;
    static constexpr int kInfraRedPwm = 50;
    static constexpr int kSpeed = 300;

    int duration = kDuration;
    int cameraId = 0;
    QList<RefViewTarget> targets;
    int infraRedPWM = kInfraRedPwm;
    int speed = kSpeed;
    QString direction = QStringLiteral("Left");  // "Left", "Right", "Up", "Down", or two joined ("LeftUp")
    int gainX = 0;
    int gainY = 0;
    int cruisingPathIndex = 0;  // the path's id as the targets store it
    int cruisingPointIndex = 0;

    bool operator==(const CameraTarget&) const = default;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct WyCalculateRefTargets720View {
    QList<CameraTarget> cameraTargets;
    int transitionPointDetectionCameraId = 0;

    bool operator==(const WyCalculateRefTargets720View&) const = default;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// "code" and "msg" required texts; "data" an object or none.
struct ResponseData {
    QString code;
    QString msg;
    std::optional<Json> data;

    bool operator==(const ResponseData&) const = default;

    [[nodiscard]] static ResponseData fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace client
