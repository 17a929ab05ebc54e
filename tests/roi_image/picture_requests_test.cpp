// Picture requests (one per camera of the model, the placeholder first while nothing
// was shown), the log lines of a failed request, and camera following per family.

#include "instrument/rpc/common/api_exception.h"
#include "roi_image/roi_image_fixture.h"

#include <QRegularExpression>

#include <functional>

namespace {

using client::Json;
using client::RoiFamily;
using support::FakeResponse;
using support::waitUntil;

// Matched literally against captured log lines, so these texts and the view-model's have to change
// together. kFailed and kMessage are prefixes whose trailing space counts: one test compares a
// whole line with kMessage + message.
constexpr const char* kDone = "成功请求获取最新图片";
constexpr const char* kFailed = "获取最新图片失败: ";
constexpr const char* kMessage = "获取图像失败: ";
constexpr const char* kGone = "ViewModel已经被销毁，忽略获取图片错误";

// Ids come out in the order the calls were recorded. A call without cameraId shows up as -1, which
// no expected list contains.
QList<int> requestedCameras(const support::FakeInstrument& instrument)
{
    QList<int> out;
    for (const auto& call : instrument.rpcCalls(QStringLiteral("wyGetLatestPicture")))
        out << call.params.value("cameraId", -1);
    return out;
}

struct ModelCase {
    const char* name;
    const char* model;  // nullptr: no attributes loaded
    QList<int> cameras;
};

class RequestsPerModel : public RoiImageTest, public testing::WithParamInterface<ModelCase> {};

TEST_P(RequestsPerModel, AskEveryCameraOfTheModel)
{
    // setModel() returns once the holder has its attributes, so the model made below already finds
    // them.
    if (GetParam().model)
        setModel(QString::fromLatin1(GetParam().model));
    // The camera shown does not narrow the requests.
    device.add(client::SelectedCameraId{1});
    auto& model = make(RoiFamily::base);
    support::await(model.getLatestPicture());

    EXPECT_EQ(requestedCameras(instrument), GetParam().cameras);
    for (const auto& call : instrument.rpcCalls(QStringLiteral("wyGetLatestPicture"))) {
        // The id is copied from the call because the list above has already checked it. Comparing
        // whole objects also catches an extra or missing parameter.
        const Json expected = {{"cameraId", call.params.value("cameraId", -1)},
                               {"resizeX", 640},
                               {"resizeY", 480},
                               {"inverted", false},
                               {"showROI", false}};
        EXPECT_EQ(call.params, expected);
    }
    // Logged once per getLatestPicture(), not per camera: "T8L" sends two requests and still gives
    // one line.
    EXPECT_EQ(logs.texts().count(QString::fromUtf8(kDone)), 1);
}

// "t8l" has to give the same cameras as "T8L", while an unknown model and missing attributes both
// fall back to camera 0.
INSTANTIATE_TEST_SUITE_P(Table, RequestsPerModel,
                         testing::Values(ModelCase{"notLoaded", nullptr, {0}}, ModelCase{"oneCamera", "P4", {0}},
                                         ModelCase{"twoCameras", "T8L", {0, 1}}, ModelCase{"m9", "M9L", {0, 1}},
                                         ModelCase{"lowerCase", "t8l", {0, 1}}, ModelCase{"unknown", "X1", {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoiImageTest, EveryCallRequestsAgainAndOnlyTheFirstStartsThePlaceholder)
{
    setModel(QStringLiteral("T8L"));
    auto& model = make(RoiFamily::base);
    support::await(model.getLatestPicture());
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images.first().isPlaceholder());
    support::await(model.getLatestPicture());

    // The first round was awaited before the second began, so the ids repeat as 0, 1, 0, 1 instead
    // of interleaving.
    EXPECT_EQ(requestedCameras(instrument), (QList<int>{0, 1, 0, 1}));
    EXPECT_EQ(images.size(), 1);
    EXPECT_EQ(logs.texts().count(QString::fromUtf8(kDone)), 2);
}

TEST_F(RoiImageTest, InitializeDrawsThePlaceholderThenRequests)
{
    auto& model = make(RoiFamily::base);
    support::await(model.initialize());
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images.first().isPlaceholder());
    // Polled, so the test does not depend on initialize() having finished the requests when its
    // task ends.
    ASSERT_TRUE(waitUntil([&] { return logs.contains(QString::fromUtf8(kDone)); }));
    EXPECT_EQ(requestedCameras(instrument), QList<int>{0});
}

TEST_F(RoiImageTest, NoPlaceholderOnceAPictureWasShown)
{
    auto& model = make(RoiFamily::base);
    push(jpeg(Qt::red), 0);
    // The pushed picture has to be shown before the request starts; otherwise the placeholder
    // would still be due and the single entry below would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return model.hasImage(); }));
    support::await(model.getLatestPicture());
    ASSERT_EQ(images.size(), 1);
    EXPECT_FALSE(images.first().isPlaceholder());
}

// The message of the second line comes from the reply the failure carries.
struct FailureCase {
    const char* name;
    // A function instead of a ready reply, since the table rows are built before a fixture and its
    // instrument exist.
    std::function<FakeResponse(const support::FakeInstrument&)> answer;
    // The message expected after kMessage; empty: the transport's own text.
    QString message;
};

class FailedRequests : public RoiImageTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedRequests, LogTheFailureAndItsMessage)
{
    instrument.onRpc(QStringLiteral("wyGetLatestPicture"), GetParam().answer(instrument));
    QString message = GetParam().message;
    if (message.isEmpty()) {
        // A dropped connection brings no server text, so the same call is made directly through
        // the client to learn the wording the view-model has to log.
        const auto failure = support::failureOf<client::TransportError>(api.getLatestPicture(0));
        ASSERT_TRUE(failure);
        ASSERT_FALSE(failure->reply());
        message = failure->message();
    }
    // A fresh capture keeps anything logged by the direct call out of the line count below.
    logs = support::LogCapture();
    auto& model = make(RoiFamily::base);
    support::await(model.getLatestPicture());

    // The pattern matches the openings of the four texts at the top of the file, so a count of two
    // also rules out a success line, a "gone" line and a repeated failure.
    const QStringList lines = logs.texts().filter(QRegularExpression(QStringLiteral("^(获取|成功|ViewModel)")));
    ASSERT_EQ(lines.size(), 2) << logs.joined().toStdString();
    // The rest of the first line is left open; the second is compared in full.
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(kFailed))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QString::fromUtf8(kMessage) + message);
    EXPECT_FALSE(logs.contains(QString::fromUtf8(kDone)));
}

// The expected message is msg where the reply has one, else the body as sent: {"error":"boom"}
// appears verbatim. The empty QString() of "noReply" selects the transport's text instead.
INSTANTIATE_TEST_SUITE_P(
    Table, FailedRequests,
    testing::Values(
        FailureCase{"refusalWithMsg",
                    [](const support::FakeInstrument&) {
                        return support::FakeInstrument::refusal("500", QStringLiteral("camera busy"));
                    },
                    QStringLiteral("camera busy")},
        FailureCase{"statusWithMsg",
                    [](const support::FakeInstrument&) { return FakeResponse::json({{"msg", "overheated"}}, 500); },
                    QStringLiteral("overheated")},
        FailureCase{"statusWithoutMsg",
                    [](const support::FakeInstrument&) { return FakeResponse::json({{"error", "boom"}}, 503); },
                    QStringLiteral(R"({"error":"boom"})")},
        FailureCase{"statusWithText",
                    [](const support::FakeInstrument&) { return FakeResponse::text("gateway down", 502); },
                    QStringLiteral("gateway down")},
        FailureCase{"noReply", [](const support::FakeInstrument&) { return FakeResponse::drop(); }, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoiImageTest, FirstFailureEndsTheWait)
{
    setModel(QStringLiteral("T8L"));
    // Camera 0 stays unanswered while camera 1 is refused, so a wait for both replies would not
    // end at the await below.
    instrument.onRpc(QStringLiteral("wyGetLatestPicture"), [this](const support::RpcCall& call) {
        return call.params.value("cameraId", -1) == 0 ? instrument.ok().held()
                                                      : support::FakeInstrument::refusal("500", QStringLiteral("no"));
    });
    auto& model = make(RoiFamily::base);
    support::await(model.getLatestPicture());
    EXPECT_TRUE(logs.contains(QString::fromUtf8(kMessage) + QStringLiteral("no")));
    // Camera 0 is still unanswered; its late answer changes nothing.
    instrument.http().releaseHeld();
    // A line that must not appear cannot be waited for, so the event loop gets a fixed time to
    // process the late answer.
    support::spinFor(50);
    EXPECT_FALSE(logs.contains(QString::fromUtf8(kDone)));
}

struct GoneCase {
    const char* name;
    bool destroy;  // the view-model destroyed, not only disposed
};

class FailureAfterDisposal : public RoiImageTest, public testing::WithParamInterface<GoneCase> {};

TEST_P(FailureAfterDisposal, OnlyLogsThatTheViewModelIsGone)
{
    instrument.onRpc(QStringLiteral("wyGetLatestPicture"),
                     support::FakeInstrument::refusal("500", QStringLiteral("busy")).held());
    auto& model = make(RoiFamily::base);
    // The task is kept without being awaited, which leaves room to dispose of the model between
    // request and reply.
    QCoro::Task<> request = model.getLatestPicture();
    // The request must have reached the instrument first, or the test would cover disposal before
    // sending instead of a failure arriving afterwards.
    ASSERT_TRUE(waitUntil([&] { return !instrument.rpcCalls(QStringLiteral("wyGetLatestPicture")).isEmpty(); }));
    // After vm.reset() the reference `model` dangles, so from here on the test touches just the
    // task and the logs.
    if (GetParam().destroy)
        vm.reset();
    else
        model.dispose();
    // Has to precede the await: the task cannot end while its reply is held.
    instrument.http().releaseHeld();
    support::await(std::move(request));

    EXPECT_TRUE(logs.contains(QString::fromUtf8(kGone)));
    EXPECT_FALSE(logs.contains(QString::fromUtf8(kFailed)));
    EXPECT_FALSE(logs.contains(QString::fromUtf8(kMessage)));
}

INSTANTIATE_TEST_SUITE_P(Table, FailureAfterDisposal,
                         testing::Values(GoneCase{"disposed", false}, GoneCase{"destroyed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Camera following: what the holder and the canvas see after one action.
struct FollowCase {
    const char* name;
    RoiFamily family;
    // userPicks chooses camera 2; userPicksCurrent chooses 0, where the base and m9 models start.
    enum class Action { holderSelects, userPicks, userPicksCurrent } action;
    std::optional<qint64> current;  // the view-model's camera afterwards
    // Values of cameraChanged in order. A single 2 after a pick shows that the holder's own change
    // to 2 is not announced a second time.
    QList<qint64> announced;
    qint64 holderCamera;  // the holder's selected camera afterwards
};

class CameraFollowing : public RoiImageTest, public testing::WithParamInterface<FollowCase> {};

TEST_P(CameraFollowing, PerFamily)
{
    const auto& c = GetParam();
    // Made before the action, so a change in the holder meets a model that already exists.
    auto& model = make(c.family);
    switch (c.action) {
    case FollowCase::Action::holderSelects:
        device.add(client::SelectedCameraId{2});
        break;
    case FollowCase::Action::userPicks:
        model.updateSelectedCameraId(2);
        break;
    case FollowCase::Action::userPicksCurrent:
        model.updateSelectedCameraId(0);
        break;
    }
    // Lets pending events run, so that a second announcement would be in the list before it is
    // compared.
    support::processEvents();
    EXPECT_EQ(model.currentCameraId(), c.current);
    EXPECT_EQ(cameraChanges, c.announced);
    EXPECT_EQ(device.state().selectedCameraId, c.holderCamera);
}

using A = FollowCase::Action;
// For base and m9 a pick also moves the holder, 0 to 2. For m7 the two sides stay apart: the
// holder's move to 2 leaves the model without a camera, and a pick leaves the holder at 0.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraFollowing,
    testing::Values(FollowCase{"baseFollowsTheHolder", RoiFamily::base, A::holderSelects, 2, {2}, 2},
                    FollowCase{"basePickTellsTheHolderOnce", RoiFamily::base, A::userPicks, 2, {2}, 2},
                    FollowCase{"basePickOfTheCurrentDoesNothing", RoiFamily::base, A::userPicksCurrent, 0, {}, 0},
                    FollowCase{"m9FollowsTheHolder", RoiFamily::m9, A::holderSelects, 2, {2}, 2},
                    FollowCase{"m9PickTellsTheHolderOnce", RoiFamily::m9, A::userPicks, 2, {2}, 2},
                    FollowCase{"m9PickOfTheCurrentDoesNothing", RoiFamily::m9, A::userPicksCurrent, 0, {}, 0},
                    FollowCase{"m7IgnoresTheHolder", RoiFamily::m7, A::holderSelects, std::nullopt, {}, 2},
                    FollowCase{"m7HasNoPick", RoiFamily::m7, A::userPicks, std::nullopt, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoiImageTest, CameraChangesStopAtDisposal)
{
    auto& model = make(RoiFamily::base);
    model.dispose();
    device.add(client::SelectedCameraId{1});
    model.updateSelectedCameraId(3);
    EXPECT_TRUE(cameraChanges.isEmpty());
    // The holder itself still accepts events, hence 1; a 3 here would mean that the disposed model
    // had passed on its pick.
    EXPECT_EQ(device.state().selectedCameraId, 1);
}

TEST_F(RoiImageTest, StartsOnTheHoldersCamera)
{
    // Selected before make(), so the model has to take its starting camera from the holder's
    // present state, not from a later change.
    device.add(client::SelectedCameraId{1});
    EXPECT_EQ(make(RoiFamily::base).currentCameraId(), 1);
}

}  // namespace
