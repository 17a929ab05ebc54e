#pragma once

// The client's copy of one instrument's attribute set (the "shared" half of its
// attribute reply, merged with the "client" half by DeviceAttributes). A value:
// copy it and change fields to make a new set; the three optional fields become
// absent by assigning std::nullopt.

#include "base/json.h"
#include "model/factory_calibration.h"
#include "model/wy_device_status.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace client {

struct Args final {
    qint64 minor = 6;   // the small window
    qint64 major = 10;  // the large window

    bool operator==(const Args&) const = default;

    [[nodiscard]] static Args fromJson(const Json& object);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct Filter final {
    QString type = QStringLiteral("none");  // "none", or "mean" for average filtering
    Args args;

    bool operator==(const Filter&) const = default;

    // "args" is required inside a present filter.
    [[nodiscard]] static Filter fromJson(const Json& object);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct Thermostat final {
    bool enabled = false;
    std::optional<double> targetTemp;  // °C
    std::optional<double> hysteresis;  // °C

    bool operator==(const Thermostat&) const = default;

    [[nodiscard]] static Thermostat fromJson(const Json& object);
    [[nodiscard]] Json toJson() const;  // temperatures only when present
    [[nodiscard]] QString toString() const;
};

struct WyDeviceAttribute final {
    QString model;
    QString wyID;
    QString deviceName;
    QString ccid;
    bool indicatorLight = true;
    QString currentFwTitle;    // "current_fw_title"
    QString currentFwVersion;  // "current_fw_version"
    qint64 captureNum = 3;
    qint64 irAutoMax = 5000;
    qint64 irAutoMin = 200;
    bool irAuto = true;
    bool ae = true;
    bool irAutoMute = true;
    qint64 reportEnvStatusInterval = 900;  // s
    bool sigmaXDirection = false;          // true: left positive, seen from the instrument
    bool sigmaYDirection = false;          // true: up positive
    bool stableSample = false;
    bool uploadTailorData = false;
    bool observeDisp = true;
    qint64 observeDispInterval = 0;  // s
    qint64 wyBrightnessThr = 225;
    bool showCameraId = true;
    bool showROI = false;
    bool showTs = true;
    bool batteryCharge = true;
    bool batteryLoadCutoff = false;
    WyDeviceStatus wyDeviceStatus = WyDeviceStatus::idle;
    double wyMaxSampleFreq = 1.0;
    QString wyMCUFirmwareV = QStringLiteral("0.0.0");
    QString signalQuality;
    QString sim;
    Filter filter;
    qint64 wyReportSelfAdaptiveInterval = 60;
    qint64 rotationWaitTime = 10;        // s
    qint64 cruisePointMeasureTime = 10;  // s
    qint64 pwm = 2000;
    // Present after every read (empty when the key is absent); absent only when a
    // holder removed it.
    std::optional<CalibrationList> cameraFactoryCalibrations = CalibrationList();
    std::optional<QString> ntpServer;
    std::optional<Thermostat> thermostat;
    qint64 motorVelocity = 5;

    // Calibration lists compare by identity (see CalibrationList).
    bool operator==(const WyDeviceAttribute&) const = default;

    // Keys not in the set are ignored; the first failing field ends the read with a
    // RecordReadError naming the record, key and cause.
    [[nodiscard]] static WyDeviceAttribute fromJson(const Json& object);
    [[nodiscard]] Json toJson() const;

    // A text through WyDeviceStatus::fromJson; any other value gives idle.
    [[nodiscard]] static WyDeviceStatus parseDeviceStatus(const Json& value);

    // "WyDeviceAttribute(model: M7, wyID: …)", for log lines.
    [[nodiscard]] QString toString() const;
};

// Agrees with operator==.
[[nodiscard]] std::size_t qHash(const WyDeviceAttribute& attribute, std::size_t seed = 0);

}  // namespace client
