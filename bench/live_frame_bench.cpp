// Turning the instrument's live text frames into messages, as the socket does for
// each frame: decoding the JSON text and classifying it. Telemetry frames arrive
// several times a second per target; a picture frame carries a JPEG of about 150 KB
// in Base64. Goals: at least 50,000 telemetry frames/s; a picture frame under 5 ms.

#include "base/json.h"
#include "instrument/live/device_websocket.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

namespace {

using client::Json;

QString displacementFrame()
{
    Json readings = Json::array();
    for (int i = 0; i < 4; ++i) {
        readings.push_back({{"targetId", std::to_string(i + 1)}, {"ts", 1'700'000'000'000 + i}, {"sigmaX", 0.0123 * i},
                            {"sigmaY", -0.0456 * i},          {"x", 312.25 + i},               {"y", 240.5 - i},
                            {"r", 0.998}});
    }
    return client::json::dumpString({{"Telemetry", {{"Displacements", std::move(readings)}}}});
}

QString environmentFrame()
{
    Json status = {{"ts", 1'700'000'000'000}, {"temperature", 21.5}, {"humidity", 55.2}, {"pressure", 1012.3},
                   {"voltage", 12.1},         {"cpuTemp", 48.0},     {"illuminance", 320}, {"rawChannel0", 1200}};
    return client::json::dumpString({{"Telemetry", {{"DeviceEnvStatus", std::move(status)}}}});
}

QString statusFrame()
{
    return client::json::dumpString({{"Attributes", {{"wyDeviceStatus", "1"}}}});
}

// A picture frame whose Base64 text is about `base64Bytes` long.
QString pictureFrame(qsizetype base64Bytes)
{
    QByteArray jpeg(base64Bytes * 3 / 4, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char& byte : jpeg)
        byte = static_cast<char>(generator.bounded(256));
    Json image = {{"base64", jpeg.toBase64().toStdString()}, {"cameraId", 1}, {"height", 480}, {"width", 640},
                  {"ts", 1'700'000'000'000}};
    return client::json::dumpString({{"Telemetry", {{"ImageData", std::move(image)}}}});
}

void parseEach(benchmark::State& state, const QList<QString>& frames)
{
    std::size_t bytes = 0;
    for (const QString& frame : frames)
        bytes += static_cast<std::size_t>(frame.toUtf8().size());
    for (auto _ : state) {
        for (const QString& frame : frames)
            benchmark::DoNotOptimize(client::DeviceWebsocket::parseFrameText(frame));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_LiveFrameDisplacement(benchmark::State& state)
{
    parseEach(state, {displacementFrame()});
}
BENCHMARK(BM_LiveFrameDisplacement)->Unit(benchmark::kMicrosecond);

// The usual stream: displacements, environment readings and status changes.
void BM_LiveFrameTelemetryMix(benchmark::State& state)
{
    parseEach(state, {displacementFrame(), displacementFrame(), environmentFrame(), statusFrame()});
}
BENCHMARK(BM_LiveFrameTelemetryMix)->Unit(benchmark::kMicrosecond);

void BM_LiveFramePicture(benchmark::State& state)
{
    parseEach(state, {pictureFrame(state.range(0) * 1024)});
}
BENCHMARK(BM_LiveFramePicture)->Arg(150)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace
