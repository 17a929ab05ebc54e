#pragma once

// A measurement target: a reflective mark one camera of the instrument watches, with
// its region in device pixels, measurement options, cruise-path place, role and
// infrared policy, in the JSON form the instrument exchanges.

#include "base/json.h"
#include "model/display_rect.h"
#include "model/ir_auto_policy.h"
#include "model/pixel_position.h"
#include "model/roi.h"

#include <QString>

#include <optional>
#include <vector>

namespace client {

// No field-wise equality: targets compare by identity only.
struct Target final {
    QString targetId;  // "" while the instrument has not numbered it
    qint64 cameraId = 0;
    QString name;
    bool basePoint = false;
    bool skipMeasurement = false;
    std::optional<double> heightDiff;
    std::optional<double> actualMeasureDistance;
    std::optional<PixelPosition> refPoint;
    QString targetModel;
    QString wyCameraExposure = QStringLiteral("Middle");
    bool selfAdaption = false;
    qint64 initTs = 0;
    ROI roi;  // device pixels
    std::optional<qint64> cruisingPath;
    std::optional<qint64> cruisingPoint;
    std::optional<ROI> traRoi;
    std::optional<std::vector<qint64>> transitionRelation;
    std::optional<IrAutoPolicy> irAutoPolicy;
    QString role = QStringLiteral("MP");  // "MP" measure, "RP" reference, "CP" correction point
    std::optional<QString> linkId;

    // A new target whose region is the display rectangle taken to device pixels at
    // ScaleConverter::deviceResolution. Other fields at their defaults.
    [[nodiscard]] static Target create(const QString& name, const DisplayRect& rect, const QString& targetId);

    // Loose reading of the instrument's form ("id" and "model" as aliases). The
    // region is kept exactly as the instrument gave it, factors included; without a
    // "roi" object the default region is used. Fails on a "role" that is not text,
    // an unreadable "roi", "traRoi" or "refPoint", or a non-integer transition entry.
    [[nodiscard]] static Target fromJson(const Json& object);

    // Every key present, absent values null; "wyBrightnessThr" 225 and "pwm" 5000
    // always; refPoint and initTs are not sent.
    [[nodiscard]] Json convertToJson() const;

    struct Changes {
        std::optional<double> actualMeasureDistance;
        std::optional<bool> basePoint;
        bool clearIrAutoPolicy = false;
        std::optional<double> heightDiff;
        std::optional<IrAutoPolicy> irAutoPolicy;
        std::optional<QString> linkId;
        std::optional<DisplayRect> rect;
        std::optional<QString> role;
        std::optional<bool> selfAdaption;
        std::optional<bool> skipMeasurement;
        std::optional<QString> targetId;
        std::optional<QString> targetModel;
        std::optional<ROI> traRoi;
    };
    // Given values replace the copied ones; a given rectangle rebuilds the region,
    // otherwise the region is kept as it is. Only the policy can be cleared.
    [[nodiscard]] Target copyWith(const Changes& changes) const;

    // The region's rectangle on the display canvas.
    [[nodiscard]] DisplayRect rect() const;

    [[nodiscard]] QString toString() const;  // for log lines
};

// "Base"/"RP" -> "RP", "Correction"/"CP" -> "CP", "Measure"/"MP" and absent -> "MP";
// any other text -> "MP" with a debug-log line.
[[nodiscard]] QString normalizeTargetRole(const std::optional<QString>& role);

}  // namespace client
