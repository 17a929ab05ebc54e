#pragma once

// One camera's factory calibration against a three-mark board: what the instrument
// reports in its attributes and what the client sends to start a calibration.

#include "base/json.h"
#include "model/pixel_position.h"
#include "model/roi.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace client {

// No field-wise equality: lists of calibrations compare by identity (CalibrationList).
struct FactoryCalibration final {
    qint64 cameraId = 0;
    bool isCalibrated = false;
    qint64 ts = 0;  // ms since the epoch
    QString targetModel;
    double actualMeasureDistance = 0;  // metres
    ROI roi;
    std::optional<PixelPosition3Mark> pixelPosition;
    qint64 focalLength = 0;  // mm

    // Every key but "pixelPosition" and "focalLength" required; fails naming
    // "FactoryCalibration" (or the nested record) and the key.
    [[nodiscard]] static FactoryCalibration fromJson(const Json& object);
    [[nodiscard]] Json toJson() const;   // "pixelPosition" left out when absent
    [[nodiscard]] Json toMap() const;    // the calibration request's params; "pixelPosition" null when absent

    struct Changes {
        std::optional<QString> targetModel;
        std::optional<double> actualMeasureDistance;
        std::optional<ROI> roi;
        std::optional<qint64> focalLength;
    };
    // cameraId, isCalibrated, ts and pixelPosition are always kept.
    [[nodiscard]] FactoryCalibration copyWith(const Changes& changes) const;
};

// A read-only list of calibrations shared between copies. Two lists are equal when
// both are empty or when they are the very same list: calibrations have no value
// equality, so lists read separately from identical JSON differ unless empty.
class CalibrationList final {
public:
    CalibrationList() = default;
    explicit CalibrationList(std::vector<FactoryCalibration> items)
        : _items(std::make_shared<const std::vector<FactoryCalibration>>(std::move(items)))
    {
    }

    [[nodiscard]] const std::vector<FactoryCalibration>& items() const;
    [[nodiscard]] std::size_t size() const { return _items ? _items->size() : 0; }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] const FactoryCalibration& operator[](std::size_t i) const { return items()[i]; }
    [[nodiscard]] auto begin() const { return items().begin(); }
    [[nodiscard]] auto end() const { return items().end(); }

    bool operator==(const CalibrationList& other) const
    {
        return (empty() && other.empty()) || _items == other._items;
    }

    // A JSON array of FactoryCalibration objects; a non-object element fails.
    [[nodiscard]] static CalibrationList fromJson(const Json& array, std::string_view label);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;  // for log lines
    [[nodiscard]] const void* identity() const { return empty() ? nullptr : _items.get(); }

private:
    std::shared_ptr<const std::vector<FactoryCalibration>> _items;
};

}  // namespace client
