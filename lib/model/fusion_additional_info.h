#pragma once

// The record of one 3D fusion: the "additionalInfo" of the "3D_Fusion" relation from
// the master instrument's cloud device to the slave's, and the editing forms the
// fusion list and the fusion editor hand each other. Values are immutable; a change
// builds a new one.
//
// fromJson throws JsonError for a record that breaks the key table; toJson writes the
// keys in table order, the three optional flags only when the record had them.

#include "base/json.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>

namespace client {

struct FusionAdditionalInfoPair final {
    QString targetKey;      // the master target's id
    QString primaryXField;  // targetKey + ".dx"
    QString primaryYField;  // targetKey + ".dy"
    QString peerXField;     // slave target id + ".dx"
    QString peerYField;     // slave target id + ".dy"
    double rotationAxisXAngle = 0;  // degrees
    bool clockwise = true;
    std::optional<bool> invertXDirection;
    std::optional<bool> invertYDirection;
    std::optional<bool> switch3DXY;
    QList<double> dm3dCoff;  // calibration coefficients, carried as read
    double c1TD = 0;         // metres
    double c1TH = 0;
    double c2TD = 0;
    double c2TH = 0;

    bool operator==(const FusionAdditionalInfoPair&) const = default;

    [[nodiscard]] static FusionAdditionalInfoPair fromJson(const Json& map);
    [[nodiscard]] Json toJson() const;
};

struct FusionAdditionalInfo final {
    static constexpr qint64 kDefaultAllowAggWindow = 3000;

    double c1C2D = 0;  // metres between the instruments
    double c1C2H = 0;  // their height difference, metres
    qint64 allowAggWindow = kDefaultAllowAggWindow;  // milliseconds
    QList<FusionAdditionalInfoPair> pairs;

    bool operator==(const FusionAdditionalInfo&) const = default;

    [[nodiscard]] static FusionAdditionalInfo fromJson(const Json& map);
    [[nodiscard]] Json toJson() const;
};

[[nodiscard]] std::size_t qHash(const FusionAdditionalInfoPair& pair, std::size_t seed = 0);
[[nodiscard]] std::size_t qHash(const FusionAdditionalInfo& info, std::size_t seed = 0);

// One pair being edited.
struct FusionSaveInitialPair final {
    QString masterTargetId;
    QString slaveTargetId;
    double c1TD = 0;
    double c1TH = 0;
    double c2TD = 0;
    double c2TH = 0;
    QList<double> dm3dCoff;
    double rotationAxisXAngle = 0;
    bool clockwise = true;
    std::optional<bool> invertXDirection;
    std::optional<bool> invertYDirection;
    std::optional<bool> switch3DXY;

    bool operator==(const FusionSaveInitialPair&) const = default;

    // At least six coefficients, one of them not 0 (NaN counts as not 0).
    [[nodiscard]] bool isCalibrated() const;
    [[nodiscard]] FusionSaveInitialPair copyWith(std::optional<double> rotationAxisXAngle = std::nullopt,
                                                 std::optional<bool> clockwise = std::nullopt) const;
};

// One fusion being edited. Its JSON form carries it to the editor screen as an input:
// the field names as keys, the flags only when set.
struct FusionSaveInitialData final {
    QString masterDeviceId;
    QString slaveDeviceId;
    double c1C2D = 0;
    double c1C2H = 0;
    qint64 allowAggWindow = FusionAdditionalInfo::kDefaultAllowAggWindow;
    QList<FusionSaveInitialPair> pairs;

    bool operator==(const FusionSaveInitialData&) const = default;

    [[nodiscard]] static FusionSaveInitialData fromJson(const Json& map);
    [[nodiscard]] Json toJson() const;
};

// The record an edited fusion is saved as: the displacement keys from the target ids
// (nothing trimmed or added), the angle cut to the whole degree below it.
[[nodiscard]] FusionAdditionalInfo toAdditionalInfo(const FusionSaveInitialData& data);

// Throws JsonError naming the first number in `value` that is NaN or infinite, which a
// JSON writer would turn into null.
void requireFiniteNumbers(const Json& value, std::string_view label = "additionalInfo");

}  // namespace client
