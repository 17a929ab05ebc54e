// Instrument frames into live messages: one row per frame, with the message, the
// ignored frame or the exact failure text, and the log line it writes.

#include "instrument/live/device_websocket.h"
#include "instrument/live/event_message.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace {

using client::Json;
using client::WebSocketMessage;

// A row of the table: a text frame and what parsing it must lead to. gives, ignored and refused
// fill the fields so that the three outcomes exclude each other. ClassifiesTheFrame asks for a
// message first, then for the ignored flag, and takes a row with neither as one that must throw.
// The log line is checked apart from the outcome, so it can go with any of the three.
struct FrameCase {
    // Becomes the test's name through the suite's name lambda, so it has to be unique in the table
    // and usable in a C++ identifier: letters, digits and underscores.
    const char* name;
    const char* frame;  // the text frame as it arrives
    // Exactly one of: the message, an ignored frame, a failure text.
    std::optional<WebSocketMessage> message;
    // True means that the parse returns without a value and without throwing. It is read after
    // message, so a row that set both would be judged by its message.
    bool ignored = false;
    // Null does not mean that no failure is expected: a row with no message and no ignored flag
    // must throw, and null just leaves the wording open, as in not_json and
    // targets_unreadable_target.
    const char* failure = nullptr;
    // Null skips the check. Otherwise it must equal one captured entry in full, because contains
    // on a string list compares whole entries, not parts of them.
    const char* logLine = nullptr;  // a line the log must hold afterwards
};

// Row for a frame that yields a message. The log line is optional and serves frames that are
// parsed and logged too, as the two targets rows are.
FrameCase gives(const char* name, const char* frame, WebSocketMessage message, const char* logLine = nullptr)
{
    return {name, frame, std::move(message), false, nullptr, logLine};
}

// Row for a frame that is dropped quietly. The log line has no default here, because an ignored
// frame gives neither value nor failure and the line is what tells why it was dropped.
FrameCase ignored(const char* name, const char* frame, const char* logLine)
{
    return {name, frame, std::nullopt, true, nullptr, logLine};
}

// Row for a frame whose parse throws. failure is the exception's text. logLine covers the events,
// where the exception repeats the whole frame and the cause, such as a missing "frames" key, is
// found in the log.
FrameCase refused(const char* name, const char* frame, const char* failure, const char* logLine = nullptr)
{
    return {name, frame, std::nullopt, false, failure, logLine};
}

// Builds the object a MotorAngleMessage row expects. It has to list every key of the Attributes
// object and not just the angles: status_and_motor_is_motor expects wyDeviceStatus "1" next to
// motor1Angle 3.5.
Json motors(std::initializer_list<std::pair<const char*, Json>> keys)
{
    // Starts from an object, so that an empty key list would give {} and not a null value.
    Json object = Json::object();
    for (const auto& [key, value] : keys)
        object[key] = value;
    return object;
}

// Neighbouring rows pin the borders between outcomes. An Attributes object with a motor angle
// passes at one, two and four keys, but at three or five it is refused, or ignored if
// accuracyCalibrated is the third. Where two kinds fit, the order decides: Attributes before
// Telemetry, Displacements before DeviceEnvStatus. A frame with none of the three top keys is an
// UnknownMessage, while a known top key with unknown content throws. The array is built before
// main, so an expected value that Json::parse rejects stops the whole program.
const FrameCase kFrames[] = {
    // Attributes
    gives("status_text", R"({"Attributes":{"wyDeviceStatus":"1"}})", client::DeviceStatusMessage{"1"}),
    refused("status_number", R"({"Attributes":{"wyDeviceStatus":1}})",
            R"(key "wyDeviceStatus": expected string, got integer)"),
    gives("status_and_motor_is_motor", R"({"Attributes":{"wyDeviceStatus":"1","motor1Angle":3.5}})",
          client::MotorAngleMessage{motors({{"wyDeviceStatus", "1"}, {"motor1Angle", 3.5}})}),
    gives("motor_alone", R"({"Attributes":{"motor2Angle":-12}})", client::MotorAngleMessage{motors({{"motor2Angle", -12}})}),
    refused("motor_with_two_others", R"({"Attributes":{"motor2Angle":1,"a":1,"b":"x"}})",
            "未知 Attributes 类型: {Attributes: {motor2Angle: 1, a: 1, b: x}}"),
    ignored("motor_with_two_others_and_accuracy", R"({"Attributes":{"motor2Angle":1,"a":1,"accuracyCalibrated":true}})",
            "忽略已知但无用的 Attributes 消息: {Attributes: {motor2Angle: 1, a: 1, accuracyCalibrated: true}}"),
    gives("motor_with_three_others", R"({"Attributes":{"motor1Angle":1,"motor2Angle":2,"a":3,"b":4}})",
          client::MotorAngleMessage{motors({{"motor1Angle", 1}, {"motor2Angle", 2}, {"a", 3}, {"b", 4}})}),
    refused("motor_with_four_others", R"({"Attributes":{"motor1Angle":1,"motor2Angle":2,"a":3,"b":4,"c":5}})",
            "未知 Attributes 类型: {Attributes: {motor1Angle: 1, motor2Angle: 2, a: 3, b: 4, c: 5}}"),
    gives("targets_as_text", R"({"Attributes":{"targets":"[{\"targetId\":\"1\",\"name\":\"T1\"},7]"}})",
          client::TargetsUpdateMessage{}, "_parseMessage-TargetsUpdateMessage"),
    gives("targets_as_list", R"({"Attributes":{"targets":[{"targetId":"2","name":"T2"}]}})",
          client::TargetsUpdateMessage{}, "_parseMessage-TargetsUpdateMessage"),
    refused("targets_number", R"({"Attributes":{"targets":5}})", "targets 数据格式错误: 5"),
    refused("targets_text_of_an_object", R"({"Attributes":{"targets":"{\"a\":1}"}})",
            R"(targets 数据格式错误: {"a":1})"),
    refused("targets_unreadable_target", R"({"Attributes":{"targets":[{"targetId":"1","role":3}]}})", nullptr),
    ignored("accuracy_and_one_other", R"({"Attributes":{"accuracyCalibrated":true,"x":1}})",
            "忽略已知但无用的 Attributes 消息: {Attributes: {accuracyCalibrated: true, x: 1}}"),
    refused("attributes_unknown", R"({"Attributes":{"x":1}})", "未知 Attributes 类型: {Attributes: {x: 1}}"),
    refused("attributes_null_is_empty", R"({"Attributes":null})", "未知 Attributes 类型: {Attributes: null}"),
    refused("attributes_not_an_object", R"({"Attributes":"x"})", R"(key "Attributes": expected object, got string)"),
    gives("attributes_decide_before_telemetry",
          R"({"Attributes":{"wyDeviceStatus":"2"},"Telemetry":{"Displacements":[]}})", client::DeviceStatusMessage{"2"}),
    // Telemetry
    gives("image_only_base64", R"({"Telemetry":{"ImageData":{"base64":"/9j/"}}})", client::ImageDataMessage{"/9j/", 0}),
    gives("image_whole", R"({"Telemetry":{"ImageData":{"base64":"QQ==","cameraId":1,"height":480,"width":640,"ts":1700000000123}}})",
          client::ImageDataMessage{"QQ==", 1}),
    gives("image_null_is_empty", R"({"Telemetry":{"ImageData":null}})", client::ImageDataMessage{"", 0}),
    refused("image_height_text", R"({"Telemetry":{"ImageData":{"base64":"QQ==","height":"480"}}})",
            R"(key "height": expected integer, got string)"),
    refused("image_camera_real", R"({"Telemetry":{"ImageData":{"cameraId":1.0}}})",
            R"(key "cameraId": expected integer, got 1.0)"),
    gives("displacements_before_environment",
          R"({"Telemetry":{"Displacements":[{"targetId":"1","ts":5,"sigmaX":0.1,"sigmaY":0.2}],"DeviceEnvStatus":{"ts":5}}})",
          client::DisplacementMessage{Json::parse(
              R"({"Displacements":[{"targetId":"1","ts":5,"sigmaX":0.1,"sigmaY":0.2}],"DeviceEnvStatus":{"ts":5}})")}),
    gives("environment", R"({"Telemetry":{"DeviceEnvStatus":{"ts":5,"temperature":21.5}}})",
          client::EnvironmentalMessage{Json::parse(R"({"DeviceEnvStatus":{"ts":5,"temperature":21.5}})")}),
    gives("resources", R"({"Telemetry":{"ResourceStatus":{"cpuUsage":12,"diskUsage":40.5,"memoryUsage":33.3,"threadCount":17.0}}})",
          client::ResourceStatusMessage{}),
    refused("resources_without_threads", R"({"Telemetry":{"ResourceStatus":{"cpuUsage":1,"diskUsage":2,"memoryUsage":3}}})",
            R"(missing key "threadCount")"),
    refused("resources_text_figure", R"({"Telemetry":{"ResourceStatus":{"cpuUsage":"1","diskUsage":2,"memoryUsage":3,"threadCount":4}}})",
            R"(key "cpuUsage": expected number, got string)"),
    refused("telemetry_unknown", R"({"Telemetry":{"Other":1}})", "未知 TelemetryMessage 类型: {Telemetry: {Other: 1}}"),
    refused("telemetry_not_an_object", R"({"Telemetry":[1]})", R"(key "Telemetry": expected object, got array)"),
    // Neither of the three keys
    gives("empty_frame", "{}", client::UnknownMessage{}),
    gives("other_key", R"({"Hello":1})", client::UnknownMessage{}),
    // Events
    gives("factory_calibration",
          R"({"Event":{"eventType":"FactoryCalibration","data":{"accuracy":0.5,"camera":1.9,"status":true,"error":null},"msg":"ok","ts":1700000000000}})",
          client::FactoryCalibrationMessage{1, true, 1700000000000}),
    gives("factory_calibration_status_text",
          R"({"Event":{"eventType":"FactoryCalibration","data":{"camera":0,"status":"true"},"ts":9}})",
          client::FactoryCalibrationMessage{0, false, 9}),
    gives("calibration_required", R"({"Event":{"eventType":"CalibrationRequired","data":{"camera1":true},"msg":"again","ts":8}})",
          client::CalibrationRequiredMessage{false, true, QStringLiteral("again"), 8}),
    gives("ref_point_calc_error", R"({"Event":{"eventType":"RefPointCalcError","ts":7}})",
          client::RefPointCalcErrorMessage{std::nullopt, 7}),
    gives("ref_point_result_keeps_text_ids",
          R"({"Event":{"eventType":"TargetCalcRefPointResult","data":{"successfulTargets":[{"target_id":"3"},{"target_id":4},"5"]}}})",
          client::TargetCalcRefPointResultMessage{{QStringLiteral("3")}}),
    gives("ref_point_result_not_a_list",
          R"({"Event":{"eventType":"TargetCalcRefPointResult","data":{"successfulTargets":"3"}}})",
          client::TargetCalcRefPointResultMessage{}),
    gives("quality_detection",
          R"({"Event":{"eventType":"QualityDetectionStatus","data":{"elapsed":12,"frames":30,"targets":[{"circles":4,"id":"1","score":0.9}]},"ts":6}})",
          client::QualityDetectionStatusMessage{}),
    refused("quality_detection_without_frames",
            R"({"Event":{"eventType":"QualityDetectionStatus","data":{"elapsed":12,"targets":[]},"ts":6}})",
            R"(未知 Event 类型: {Event: {eventType: QualityDetectionStatus, data: {elapsed: 12, targets: []}, ts: 6}})",
            R"(EventMessage.parse-failed: missing key "frames")"),
    refused("event_without_ts", R"({"Event":{"eventType":"RefPointCalcError","msg":"m"}})",
            "未知 Event 类型: {Event: {eventType: RefPointCalcError, msg: m}}",
            R"(EventMessage.parse-failed: missing key "ts")"),
    refused("event_real_ts", R"({"Event":{"eventType":"RefPointCalcError","ts":1.5}})",
            "未知 Event 类型: {Event: {eventType: RefPointCalcError, ts: 1.5}}",
            R"(EventMessage.parse-failed: key "ts": expected integer, got 1.5)"),
    refused("event_empty_type", R"({"Event":{"eventType":"","ts":1}})", "未知 Event 类型: {Event: {eventType: , ts: 1}}"),
    refused("event_unlisted_type", R"({"Event":{"eventType":"factoryCalibration","ts":1}})",
            "未知 Event 类型: {Event: {eventType: factoryCalibration, ts: 1}}"),
    refused("event_null", R"({"Event":null})", "未知 Event 类型: {Event: null}"),
    // Not a frame at all
    refused("not_json", "{\"Attributes\":", nullptr),
    refused("not_an_object", "[1,2]", "frame: expected object, got array"),
};

// Carries no state of its own; each row runs as a separate test with a new fixture object, so one
// failing row does not hide the rows after it.
class FrameTable : public testing::TestWithParam<FrameCase> {};

// Runs the parse once, turns its result into two optionals and compares them with the row. Both
// stay empty for an ignored frame, and a throw leaves message empty because the assignment is
// never reached.
TEST_P(FrameTable, ClassifiesTheFrame)
{
    const FrameCase& row = GetParam();
    // Has to exist before the parse below, since the lines of interest are written during that
    // call.
    support::LogCapture log;
    std::optional<WebSocketMessage> message;
    std::optional<QString> failure;
    try {
        message = client::DeviceWebsocket::parseFrameText(QString::fromUtf8(row.frame));
    } catch (const std::exception& e) {
        // The failure texts hold Chinese characters, so the exception's bytes and the row's text
        // are both decoded as UTF-8 before they are compared.
        failure = QString::fromUtf8(e.what());
    }

    if (row.message) {
        // The streamed part is evaluated when the assertion fails, which is just when failure
        // holds a text to dereference.
        ASSERT_FALSE(failure) << failure->toStdString();
        // Leaves the test here if the frame was ignored, because the next lines dereference
        // message.
        ASSERT_TRUE(message);
        // Compared ahead of the values because a mismatch here prints both kind names, while the
        // plain equality below reports no more than false.
        EXPECT_EQ(client::messageKindName(*message), client::messageKindName(*row.message));
        // Some rows compare with a default-built message although the frame has content. For
        // resources, cpuUsage 12 and the other figures must still leave the result equal to
        // ResourceStatusMessage{}.
        EXPECT_TRUE(*message == *row.message);
    } else if (row.ignored) {
        // Checked first, since a throw also leaves message empty and would otherwise pass for an
        // ignored frame.
        ASSERT_FALSE(failure) << failure->toStdString();
        EXPECT_FALSE(message) << client::messageKindName(*message).toStdString();
    } else {
        // An ignored frame and a parsed one both end up here without a failure, so this catches
        // either where a throw was due.
        ASSERT_TRUE(failure) << "no failure";
        if (row.failure)
            EXPECT_EQ(*failure, QString::fromUtf8(row.failure));
    }
    // Stands outside the branches, so the line is checked for messages, ignored frames and
    // failures alike.
    if (row.logLine)
        EXPECT_TRUE(log.texts().contains(QString::fromUtf8(row.logLine))) << log.joined().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameTable, testing::ValuesIn(kFrames),
                         [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// An event that is not readable is reported once in the log on either path.
TEST(EventMessageParse, GivesNoneAndLogsOnceForAnUnreadableEvent)
{
    // One capture spans all three calls, so the counts below add up and are not per call.
    support::LogCapture log;
    EXPECT_FALSE(client::parseEventMessage(Json::parse(R"({"eventType":"CalibrationRequired","data":{"camera0":1},"ts":1})")));
    // filter keeps the entries that contain this text, so the reason after the colon is not
    // compared here.
    EXPECT_EQ(log.texts().filter(QStringLiteral("EventMessage.parse-failed: ")).size(), 1);
    EXPECT_FALSE(client::parseEventMessage(Json::parse(R"({"ts":1})")));
    EXPECT_FALSE(client::parseEventMessage(Json::parse(R"({"eventType":5})")));
    // The count runs on from 1: the two events above, one without eventType and one with a number
    // for it, are both refused but add one line between them.
    EXPECT_EQ(log.texts().filter(QStringLiteral("EventMessage.parse-failed: ")).size(), 2);
}

}  // namespace
