/*
 * Plays the device side of a firmware update. A POST to /api/device that changes a held device's
 * firmware starts a chain of single-shot timers, and each timer pushes one row of a fixed table as
 * telemetry. A run count per device ties a chain to its assignment, so a newer assignment ends the
 * older chain.
 */
#include "support/fake_cloud.h"

#include "support/fake_cloud_parts.h"

#include <QDateTime>
#include <QTimer>

namespace support {

using client::Json;
using namespace fake_cloud;

namespace {

// One report of an update: a state, with the download's percent while it downloads.
struct FirmwareStep {
    const char* state;
    int progress;  // -1: none sent
};

constexpr FirmwareStep kFirmwareSteps[] = {
    {"QUEUED", -1},      {"INITIATED", -1},   {"DOWNLOADING", 0}, {"DOWNLOADING", 25}, {"DOWNLOADING", 50},
    {"DOWNLOADING", 75}, {"DOWNLOADING", 100}, {"VERIFIED", -1},  {"DOWNLOADED", -1},  {"UPDATING", -1},
    {"UPDATED", -1},
};

QString firmwareIdOf(const Json& device)
{
    if (!device.is_object() || !device.contains("firmwareId") || !device["firmwareId"].is_object())
        return {};
    return client::qs(device["firmwareId"].value("id", ""));
}

}  // namespace

void FakeCloud::reportFirmwareUpdates(int stepMs)
{
    // Connects only on the change from off (0) to on, so going from one positive interval to
    // another just alters the pace. The receiver is _firmwareReports, so the connection and the
    // timers below end with that object.
    if (_firmwareStepMs == 0 && stepMs > 0)
        QObject::connect(&_http, &FakeHttpServer::requestReceived, &_firmwareReports,
                         [this](const RecordedRequest& request) { _onFirmwareAssigned(request); });
    _firmwareStepMs = stepMs;
}

void FakeCloud::_onFirmwareAssigned(const RecordedRequest& request)
{
    if (_firmwareStepMs <= 0 || request.method != "POST" || request.path != QLatin1String("/api/device"))
        return;
    const auto body = client::json::tryParse(request.body);
    const QString deviceId = body ? idOf(*body) : QString();
    const QString firmwareId = body ? firmwareIdOf(*body) : QString();
    const auto before = device(deviceId);
    // The save is answered after this signal: the device holds what it held before.
    if (deviceId.isEmpty() || firmwareId.isEmpty() || (before && firmwareIdOf(*before) == firmwareId))
        return;
    // The timers carry this number; raising it makes a chain already running for the device stop
    // at its next step.
    const int run = ++_firmwareRuns[deviceId];
    // Reported only once the save took it.
    QTimer::singleShot(_firmwareStepMs, &_firmwareReports, [this, deviceId, firmwareId, run] {
        const auto stored = device(deviceId);
        if (stored && firmwareIdOf(*stored) == firmwareId)
            _reportFirmwareStep(deviceId, run, 0);
    });
}

void FakeCloud::_reportFirmwareStep(QString deviceId, int run, int step)
{
    // Another assignment since, or done.
    if (_firmwareRuns.value(deviceId) != run || step >= int(std::size(kFirmwareSteps)))
        return;
    const FirmwareStep& report = kFirmwareSteps[step];
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString type = QStringLiteral("DEVICE");
    if (report.progress >= 0)
        _ws.pushTelemetry(type, deviceId, QStringLiteral("fwDownloadProgress"), now, report.progress);
    _ws.pushTelemetry(type, deviceId, QStringLiteral("fw_state"), now, QString::fromLatin1(report.state).toStdString());
    // With a 100 ms interval QUEUED goes out about 100 ms after the save request and UPDATED,
    // index 10, at about 1100 ms; one more timer then finds the table used up and ends the chain.
    QTimer::singleShot(_firmwareStepMs, &_firmwareReports,
                       [this, deviceId, run, step] { _reportFirmwareStep(deviceId, run, step + 1); });
}

}  // namespace support
