// The pan/tilt family: angle normalisation, the flag rules of the motor and
// cruise-path commands with their log lines, and the 720-view request.

#include "api_fixture.h"

#include "instrument/rpc/m7/m7_wy_api_client.h"

#include <cmath>
#include <limits>

namespace {

using apitest::ApiTest;
using client::Json;
using client::M7WyApiClient;
using support::FakeResponse;

// ---- Angle normalisation ------------------------------------------------------------

struct AngleRow {
    const char* name;
    double given;
    // The value is in degrees, at least 0 and below 360. An empty one stands for input that has no
    // place on the circle.
    std::optional<double> sent;  // none: nothing goes out
};

class MoveAngle : public ApiTest, public testing::WithParamInterface<AngleRow> {};

TEST_P(MoveAngle, IsSentWithinOneTurn)
{
    const auto& row = GetParam();
    // The temporary client lives until the end of the full expression, and so through the wait. No
    // reply is registered here, so the fake's own answer has to count as success.
    const bool moved = support::await(M7WyApiClient(api).wyMoveMotor({1, row.given, 30}));
    EXPECT_EQ(moved, row.sent.has_value());
    const auto calls = instrument.rpcCalls(QStringLiteral("wyMoveMotor"));
    // An infinite or undefined angle is refused before sending: the result is false, the log gets
    // an entry and the instrument sees no call.
    if (!row.sent) {
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_TRUE(logs.contains(QStringLiteral("wyMoveMotor 异常: ")));
        return;
    }
    // An ASSERT, because the lines below index the first call.
    ASSERT_EQ(calls.size(), 1);
    const Json angle = calls[0].params["angle"];
    // The angle must be written as a real number even when it is whole, so 270 goes out as 270.0.
    ASSERT_TRUE(angle.is_number_float()) << angle.dump();
    EXPECT_DOUBLE_EQ(angle.get<double>(), *row.sent);
    // The comparison above treats -0.0 and 0.0 as equal, so the sign needs a check of its own. A
    // remainder of -360 by 360 can produce just such a negative zero.
    EXPECT_FALSE(std::signbit(angle.get<double>()));
    EXPECT_EQ(calls[0].params["vel"], Json(30.0));
}

// -90 gains one turn and gives 270, and 725 loses two and gives 5. For -1e-20, adding 360 rounds
// to exactly 360.0, which must then become 0. The large value checks precision: 1e15 leaves 280
// when divided by 360, so -1e15 - 0.5 leaves -280.5, and one more turn gives 79.5. A double still
// holds the half at that size.
INSTANTIATE_TEST_SUITE_P(
    Angles, MoveAngle,
    testing::Values(AngleRow{"minus90", -90, 270.0}, AngleRow{"over720", 725, 5.0}, AngleRow{"fullTurn", 360, 0.0},
                    AngleRow{"minusFullTurn", -360, 0.0}, AngleRow{"minusHalf", -0.5, 359.5},
                    AngleRow{"justBelowTurn", 359.9, 359.9}, AngleRow{"zero", 0, 0.0}, AngleRow{"minusZero", -0.0, 0.0},
                    AngleRow{"tinyNegative", -1e-20, 0.0}, AngleRow{"hugeNegative", -1e15 - 0.5, 79.5},
                    AngleRow{"infinite", std::numeric_limits<double>::infinity(), std::nullopt},
                    AngleRow{"minusInfinite", -std::numeric_limits<double>::infinity(), std::nullopt},
                    AngleRow{"notANumber", std::numeric_limits<double>::quiet_NaN(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Flag rules ---------------------------------------------------------------------

struct FlagRow {
    const char* name;
    FakeResponse reply;
    bool local;
    bool move;      // wyMoveMotor and wySetZeroPointMotor: code "200" or msg exactly "success"
    bool reboot;    // rebootMotor: code "200" only
    bool removal;   // removeTargetCruisePath, setCruisePathConfig: as move
    bool placing;   // setTargetCruisePath: code "200" or msg "success" in any case
};

class FlagReply : public ApiTest, public testing::WithParamInterface<FlagRow> {};

TEST_P(FlagReply, EachCommandByItsRule)
{
    const auto& row = GetParam();
    // Every command gets the same reply, so a difference in the results can come only from the
    // rules.
    for (const char* method : {"wyMoveMotor", "wySetZeroPointMotor", "rebootMotor", "removeTargetCruisePath",
                               "setTargetCruisePath", "setCruisePathConfig"})
        instrument.onRpc(QLatin1String(method), row.reply);
    if (!row.local)
        api.rebase(QString());
    const M7WyApiClient m7(api);
    EXPECT_EQ(support::await(m7.wyMoveMotor({2, 10, 20})), row.move);
    EXPECT_EQ(support::await(m7.wySetZeroPointMotor({1, 2})), row.move);
    EXPECT_EQ(support::await(m7.rebootMotor()), row.reboot);
    EXPECT_EQ(support::await(m7.removeTargetCruisePath({4, std::nullopt})), row.removal);
    // This command returns an optional error where the others return a flag, so its result is
    // turned round before it is compared: no error means done.
    const auto placed = support::await(m7.setTargetCruisePath({1, 0, {}, std::nullopt, std::nullopt}));
    EXPECT_EQ(!placed.has_value(), row.placing);
    if (placed) {
        // A refused reply gives an error without a text, even in the row whose "msg" is "done".
        // The missing transport gives none either, unlike with startMeasurement.
        EXPECT_EQ(placed->message, std::nullopt);
    }
}

// The number 200 is not the text "200", so it fails under all the rules. A lone "success"
// satisfies every command but the reboot, which looks at the code alone. "SUCCESS" with code "201"
// passes just for placing, which ignores case. A text body "success" has no members and is
// refused, and code "0" gets no special treatment here.
INSTANTIATE_TEST_SUITE_P(
    Replies, FlagReply,
    testing::Values(
        FlagRow{"textCodeAnyMsg", FakeResponse::json({{"code", "200"}, {"msg", "moved?"}}), true, true, true, true, true},
        FlagRow{"numericCode", FakeResponse::json({{"code", 200}}), true, false, false, false, false},
        FlagRow{"numericCodeOtherMsg", FakeResponse::json({{"code", 200}, {"msg", "done"}}), true, false, false, false,
                false},
        FlagRow{"onlyMsgSuccess", FakeResponse::json({{"msg", "success"}}), true, true, false, true, true},
        FlagRow{"upperCaseSuccess", FakeResponse::json({{"code", "201"}, {"msg", "SUCCESS"}}), true, false, false, false,
                true},
        FlagRow{"codeZero", FakeResponse::json({{"code", "0"}}), true, false, false, false, false},
        FlagRow{"notAnObject", FakeResponse::text("success"), true, false, false, false, false},
        FlagRow{"noTransport", FakeResponse::json({{"code", "200"}}), false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiTest, MotorCommandsLogWhatWentWrong)
{
    // A numeric 200 is refused by the move rule, which makes the reply itself appear in the log.
    instrument.onRpc(QStringLiteral("wyMoveMotor"), FakeResponse::json({{"code", 200}}));
    const M7WyApiClient m7(api);
    EXPECT_FALSE(support::await(m7.wyMoveMotor({2, 10, 20})));
    // The list of texts is searched for a whole entry, so the logged reply must match to the last
    // character. The checks that use logs.contains accept a part.
    EXPECT_TRUE(logs.texts().contains(QStringLiteral(R"(wyMoveMotor 失败: {"code":200})"))) << logs.joined().toStdString();

    // The client made earlier is kept in use and must notice this change, so it has to work on the
    // api it was given and not on a copy.
    api.rebase(QString());
    EXPECT_FALSE(support::await(m7.wyMoveMotor({2, 10, 20})));
    EXPECT_TRUE(logs.texts().contains(QStringLiteral("wyMoveMotor 异常: Exception: 没有可用的连接方式")));
    // Each command words its failure in its own way, and the prefixes below are matched literally.
    // Rewording one of these log lines breaks this test.
    EXPECT_FALSE(support::await(m7.wySetZeroPointMotor({2})));
    EXPECT_TRUE(logs.contains(QStringLiteral("wySetZeroPointMotor请求失败: Exception: ")));
    EXPECT_FALSE(support::await(m7.rebootMotor()));
    EXPECT_TRUE(logs.contains(QStringLiteral("rebootMotor-error: Exception: ")));
    EXPECT_FALSE(support::await(m7.removeTargetCruisePath({1, 0})));
    EXPECT_TRUE(logs.contains(QStringLiteral("removeTargetCruisePath-error: Exception: ")));
    EXPECT_TRUE(support::await(m7.setTargetCruisePath({1, 0, {}, std::nullopt, std::nullopt})).has_value());
    EXPECT_TRUE(logs.contains(QStringLiteral("setTargetCruisePath-error: Exception: ")));
}

// A refused move logs its reply, but a refused zeroing returns false silently. It logs only when
// the call itself fails, as the test above shows.
TEST_F(ApiTest, RefusedReplyOfAZeroingIsNotLogged)
{
    instrument.onRpc(QStringLiteral("wySetZeroPointMotor"), FakeResponse::json({{"code", "500"}}));
    EXPECT_FALSE(support::await(M7WyApiClient(api).wySetZeroPointMotor({1})));
    EXPECT_FALSE(logs.contains(QStringLiteral("wySetZeroPointMotor")));
}

TEST_F(ApiTest, FailedPlacingCarriesTheInstrumentsMessage)
{
    // The reason comes wrapped in a relay's sentence and between quotes. Only the quoted part,
    // "path 9 is full", may reach the caller. Unlike a refusal in a normal reply, an HTTP failure
    // does give the error a message.
    instrument.onRpc(QStringLiteral("setTargetCruisePath"),
                     FakeResponse::json({{"message", "Failed to process rpc command: \"path 9 is full\""}}, 500));
    const auto error = support::await(M7WyApiClient(api).setTargetCruisePath({9, 0, {}, std::nullopt, std::nullopt}));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, QStringLiteral("path 9 is full"));
}

TEST_F(ApiTest, CruiseConfigRaisesAndLogsItsReply)
{
    const M7WyApiClient m7(api);
    // "success" outweighs the code "500" for this command, so the result is true.
    instrument.onRpc(QStringLiteral("setCruisePathConfig"), FakeResponse::json({{"code", "500"}, {"msg", "success"}}));
    EXPECT_TRUE(support::await(m7.setCruisePathConfig({{2, std::nullopt, false}})));
    // The reply is logged even when the command succeeds.
    EXPECT_TRUE(logs.texts().contains(QStringLiteral(R"(setCruisePathConfig:{"code":"500","msg":"success"})")));

    // Where the other cruise-path commands turn this reply into a refusal, this one throws.
    instrument.onRpc(QStringLiteral("setCruisePathConfig"), FakeResponse::text("ok"));
    EXPECT_EQ(apitest::failureText(m7.setCruisePathConfig({{2, 1, std::nullopt}})),
              "reply body: expected object, got string");
    api.rebase(QString());
    // The thrown text is the bare message. The "Exception: " in front of it belongs to the log
    // lines and error values.
    EXPECT_EQ(apitest::failureText(m7.setCruisePathConfig({})), "没有可用的连接方式");
}

TEST_F(ApiTest, RefusedRoleChangeFails)
{
    // A role change has no flag to return, so its refusal is thrown with the reply's "msg" as the
    // text.
    instrument.onRpc(QStringLiteral("setTargetRole"), FakeResponse::json({{"code", "500"}, {"msg", "unknown target"}}));
    EXPECT_EQ(apitest::failureText(M7WyApiClient(api).setTargetRole({{QStringLiteral("9"), QStringLiteral("MP"), {}}})),
              "unknown target");
}

// ---- 720-view -----------------------------------------------------------------------

TEST_F(ApiTest, RefTargets720ViewSendsItsFieldsInTheirOrder)
{
    // This target sets no distance, so its default of 50 must show up in the request. The second
    // one sets 80 and leaves the base-point flag at false.
    client::RefViewTarget own;
    own.targetId = QStringLiteral("1");
    own.roi = client::ROI{100, 200, 40, 30, 1, 1};
    own.isBasePoint = true;
    client::RefViewTarget transfer;
    transfer.targetId = QStringLiteral("2");
    transfer.actualMeasureDistance = 80;
    transfer.roi = client::ROI{300, 400, 20, 10, 2, 2};
    client::CameraTarget camera;
    // The targets are copied into the list, so they must be complete by now. The originals are
    // used again below to build the expected regions.
    camera.targets = {own, transfer};
    camera.direction = QStringLiteral("Up");
    camera.gainX = 3;
    camera.gainY = 4;
    camera.cruisingPathIndex = 1;
    camera.cruisingPointIndex = 2;
    client::WyCalculateRefTargets720View request;
    request.cameraTargets = {camera};
    // The duration of 5 and the camera 0 were not set above, so the text also shows the defaults.
    EXPECT_TRUE(request.toString().startsWith(
        QStringLiteral("WyCalculateRefTargets720View(cameraTargets: [CameraTarget(duration: 5, cameraId: 0")));
    const auto reply = support::await(M7WyApiClient(api).wyCalculateRefTargets720View(request));
    EXPECT_EQ(reply.code, QStringLiteral("200"));

    // Both targets leave the camera and "reInstall" at their defaults, so these are fixed here.
    // The distance is a double, so it is written as 50.0 and not as 50.
    auto refTarget = [](const char* id, double distance, const Json& roi, bool base) {
        return Json{{"cameraId", 0},  {"targetId", id},     {"actualMeasureDistance", distance},
                    {"roi", roi},     {"reInstall", false}, {"isBasePoint", base}};
    };
    // Members that were never set above, such as "infraRedPWM" and "speed", are still expected:
    // the request writes its defaults out. The order of the members is part of the expectation.
    const Json expected{
        {"cameraTargets",
         Json::array({{{"duration", 5},
                       {"cameraId", 0},
                       {"targets", Json::array({refTarget("1", 50.0, own.roi.toJson(), true),
                                                refTarget("2", 80.0, transfer.roi.toJson(), false)})},
                       {"infraRedPWM", 50},
                       {"speed", 300},
                       {"direction", "Up"},
                       {"gainX", 3},
                       {"gainY", 4},
                       {"cruisingPathIndex", 1},
                       {"cruisingPointIndex", 2}}})},
        {"transitionPointDetectionCameraId", 0}};
    // Exactly one call must have gone out, and the next line indexes it.
    ASSERT_EQ(instrument.rpcCalls().size(), 1);
    // Dumped texts are compared because they also reveal a change in the order of members or in
    // the form of a number.
    EXPECT_EQ(client::json::dump(instrument.rpcCalls()[0].params).toStdString(), client::json::dump(expected).toStdString());
}

}  // namespace
