/*
 * Builds the instrument's JSON frames and sends them to the clients connected on "/ws". The
 * sockets come from the HTTP server, which hands over each upgraded connection to the WebSocket
 * server held here. The typed helpers wrap their payload under "Attributes", "Telemetry" or
 * "Event" and pass it to push, which turns it into text; raw text and binary skip that step, so
 * malformed frames can be sent too.
 */
#include "support/fake_instrument_ws.h"

#include "support/fake_http_server.h"

namespace support {

using client::Json;

FakeInstrumentWs::FakeInstrumentWs(FakeHttpServer& http)
{
    // The route keeps this, so the object must outlive any upgrade the HTTP server may still route
    // to it.
    http.routeUpgrade(QStringLiteral("/ws"), [this](QTcpSocket* socket) { _server.adopt(socket); });
}

void FakeInstrumentWs::push(const Json& frame)
{
    _server.sendToAll(client::json::dumpString(frame));
}

void FakeInstrumentWs::pushText(const QString& text)
{
    _server.sendToAll(text);
}

void FakeInstrumentWs::pushBinary(const QByteArray& bytes)
{
    _server.sendBinaryToAll(bytes);
}

void FakeInstrumentWs::pushStatus(const QString& code)
{
    push({{"Attributes", {{"wyDeviceStatus", client::str(code)}}}});
}

void FakeInstrumentWs::pushMotorAngles(double motor1, double motor2)
{
    push({{"Attributes", {{"motor1Angle", motor1}, {"motor2Angle", motor2}}}});
}

void FakeInstrumentWs::pushTargets(const Json& targets)
{
    // The list travels as a JSON string inside the frame, so a receiver has to parse twice; an
    // empty list arrives as the text "[]".
    push({{"Attributes", {{"targets", targets.dump()}}}});
}

void FakeInstrumentWs::pushImage(int cameraId, const QString& base64, qint64 ts, int width, int height)
{
    Json image = {{"base64", client::str(base64)}, {"cameraId", cameraId}, {"height", height},
                  {"width", width},                {"ts", ts}};
    push({{"Telemetry", {{"ImageData", std::move(image)}}}});
}

void FakeInstrumentWs::pushDisplacements(const Json& readings)
{
    push({{"Telemetry", {{"Displacements", readings}}}});
}

void FakeInstrumentWs::pushEnvStatus(const Json& status)
{
    push({{"Telemetry", {{"DeviceEnvStatus", status}}}});
}

void FakeInstrumentWs::pushResourceStatus(double cpu, double disk, double memory, int threads)
{
    push({{"Telemetry",
           {{"ResourceStatus", {{"cpuUsage", cpu}, {"diskUsage", disk}, {"memoryUsage", memory}, {"threadCount", threads}}}}}});
}

void FakeInstrumentWs::pushEvent(const QString& eventType, const Json& data, qint64 ts, const QString& msg)
{
    push({{"Event", {{"eventType", client::str(eventType)}, {"data", data}, {"msg", client::str(msg)}, {"ts", ts}}}});
}

}  // namespace support
