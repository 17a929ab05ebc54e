// The picture page opened from an instrument's home screen over a FakeInstrument:
// the fill-light rows from the reply or the fallback, the camera entries, "Send"
// with its delayed picture request, the camera settings' saved handler, and a picture
// pushed on the instrument's own live stream reaching the panel.

#include "device_home/home_fixture.h"

#include "services/picture_file_writer.h"
#include "support/jpeg.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/device_home_registry.h"
#include "ui/device_home/measurement/cruise_stepper.h"
#include "ui/device_home/panels/setting_camera.h"
#include "ui/device_home/pictures/history_image.h"
#include "ui/device_home/pictures/history_picture_area.h"
#include "ui/device_home/pictures/view_image.h"
#include "view_models/fill_lights.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

using client::LightItem;
using client::ViewImage;
using support::waitUntil;

// A row of the light filter: what the instrument replied, how many lights the model has, and what
// the page should list. A count of nullopt stands for an instrument whose attributes are not
// known, in which case nothing is dropped.
struct LightCase {
    const char* name;
    QList<LightItem> reply;
    std::optional<int> count;
    QList<LightItem> shown;
};

class ShownLights : public testing::TestWithParam<LightCase> {};

TEST_P(ShownLights, KeepTheModelsLightsClamped)
{
    // Lights are first filtered by number against the count, then their duty cycles are limited,
    // the same two rules that the page test below meets through a real reply.
    EXPECT_EQ(client::clampedLights(client::lightsBelowCount(GetParam().reply, GetParam().count)), GetParam().shown);
}

// A light stays when its number is below the count, so with a count of 1 light 1 goes. Duty cycles
// are held to 0..8000: 9000 becomes 8000 and -5 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ShownLights,
    testing::Values(LightCase{"beyondTheModelsCount", {{0, 100}, {1, 200}}, 1, {{0, 100}}},
                    LightCase{"noAttributesKeepsAll", {{0, 100}, {5, 200}}, std::nullopt, {{0, 100}, {5, 200}}},
                    LightCase{"clamped", {{0, 9000}, {1, -5}}, 2, {{0, 8000}, {1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FallbackLights, FollowTheModelAndItsDutyCycle)
{
    std::optional<client::WyDeviceAttribute> attribute;
    EXPECT_EQ(client::modelLights(attribute), (QList<LightItem>{{0, 2000}, {1, 2000}, {2, 2000}, {3, 2000}}))
        << "without attributes: four lights at 2000";
    // With attributes present, the model decides the number of lights (two for T8D) and pwm gives
    // each its duty cycle, still capped: 12000 comes out as 8000.
    attribute = client::WyDeviceAttribute();
    attribute->model = QStringLiteral("T8D");
    attribute->pwm = 2500;
    EXPECT_EQ(client::modelLights(attribute), (QList<LightItem>{{0, 2500}, {1, 2500}}));
    attribute->pwm = 12000;
    EXPECT_EQ(client::modelLights(attribute), (QList<LightItem>{{0, 8000}, {1, 8000}}));
}

// Opens the picture page against the fake instrument and reads back which picture requests reached
// it. Tests script replies and attributes before openPage(), because the page asks for its lights
// while opening.
class PicturePage : public hometest::HomeFixture {
protected:
    // The page of an instrument playing `model`, opened once its attributes are in.
    ViewImage* openPage(const char* model, ViewImage::CameraSettingsOpener opener = {})
    {
        instrument.clientAttributes["model"] = model;
        instrument.sharedAttributes["model"] = model;
        // Differs from the 2000 used when there are no attributes, so a test can tell which
        // fallback supplied the lights.
        instrument.sharedAttributes["pwm"] = 2500;
        saveRow();
        open();
        if (!ready() || !linked())
            return nullptr;
        // The attributes arrive asynchronously, and the model in them decides how many lights and
        // cameras the page shows, so the page is not opened before they are in.
        if (!waitUntil([&] { return set().device()->state().deviceAttribute.has_value(); }))
            return nullptr;
        // A custom opener can only be handed to the constructor, so that page is built and pushed
        // here; otherwise the home page's own route is used.
        if (opener) {
            auto* view = new ViewImage(set().scope(), std::move(opener));
            client::launch(router->pushPage(view), QStringLiteral("push"));
        } else {
            page->toPath(client::device_home::kViewImage);
        }
        auto* view = qobject_cast<ViewImage*>(router->currentPage());
        // The outcome of the wait is dropped on purpose: a page whose lights never load is still
        // returned, and the caller's own expectations report it.
        if (view)
            (void)waitUntil([&] { return view->lightsLoaded(); });
        return view;
    }

    [[nodiscard]] QList<qint64> pictureRequests() const
    {
        // Camera ids in the order the requests arrived; -1 marks a request that came without a
        // cameraId.
        QList<qint64> cameras;
        for (const auto& call : instrument.rpcCalls(QStringLiteral("wyGetLatestPicture")))
            cameras << call.params.value("cameraId", -1);
        return cameras;
    }
    // Moves the clock on until a picture request arrives.
    [[nodiscard]] bool pictureRequested(qsizetype count)
    {
        // The fake clock moves only when told to, so a delayed request needs these 100 ms steps to
        // fall due. The test is "at least count", so callers compare the exact list afterwards.
        return waitUntil([&] {
            services.clock.advance(100);
            return pictureRequests().size() >= count;
        });
    }

    [[nodiscard]] static QStringList texts(const QList<QLabel*>& labels)
    {
        QStringList out;
        for (const auto* l : labels)
            out << l->text();
        return out;
    }
};

TEST_F(PicturePage, ShowsTheReplysLightsAndTheModelsCameras)
{
    // Light 0 is over the limit and light 2 is beyond the two lights of a T8D, so one reply
    // exercises both the clamping and the filter.
    instrument.lights = {{{"lightNum", 0}, {"dutyCycle", 9000}}, {{"lightNum", 1}, {"dutyCycle", 300}},
                         {{"lightNum", 2}, {"dutyCycle", 300}}};
    ViewImage* view = openPage("T8D");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->lights(), (QList<LightItem>{{0, 8000}, {1, 300}}));
    EXPECT_EQ(texts(view->lightLabels()), (QStringList{"Light0", "Light1"}));
    EXPECT_EQ(view->lightSliders().first()->value(), 8000);
    EXPECT_EQ(view->sendButtons().first()->text(), QStringLiteral("Send"));
    EXPECT_TRUE(logs.contains(QStringLiteral("getInfraRedPWM-response: ")));

    ASSERT_EQ(view->cameraEntries().size(), 2);
    EXPECT_EQ(view->cameraEntries()[0]->text(), QStringLiteral("Vision Sensor0"));
    EXPECT_EQ(view->cameraEntries()[1]->text(), QStringLiteral("Vision Sensor1"));
    EXPECT_TRUE(view->cameraEntries()[0]->isChecked());
    QTest::mouseClick(view->cameraEntries()[1], Qt::LeftButton);
    // The click takes effect through the device state, so the marks and the history model are
    // checked only once selectedCameraId has changed.
    ASSERT_TRUE(waitUntil([&] { return set().device()->state().selectedCameraId == 1; }));
    EXPECT_FALSE(view->cameraEntries()[0]->isChecked());
    EXPECT_TRUE(view->cameraEntries()[1]->isChecked());
    EXPECT_EQ(view->history()->model().selectedCamera(), 1);
    // Clicking the selected entry keeps it marked.
    QTest::mouseClick(view->cameraEntries()[1], Qt::LeftButton);
    EXPECT_TRUE(view->cameraEntries()[1]->isChecked());
}

TEST_F(PicturePage, UnreadableLightsFallBackToTheModelsCount)
{
    // Has to be scripted before the page opens, or the first light request would already have been
    // answered. The 2500 expected below is the pwm that openPage() sets.
    instrument.onRpc(QStringLiteral("getInfraRedPWM"), support::FakeResponse::drop());
    ViewImage* view = openPage("T8D");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->lights(), (QList<LightItem>{{0, 2500}, {1, 2500}}));
    EXPECT_TRUE(logs.contains(QStringLiteral("ViewImage.getInfraRedPWM-error: ")));
}

TEST_F(PicturePage, SendSetsOneLightThenAsksForThePictureOfTheCameraSelectedThen)
{
    instrument.lights = {{{"lightNum", 0}, {"dutyCycle", 100}}, {{"lightNum", 1}, {"dutyCycle", 200}}};
    ViewImage* view = openPage("T8D");
    ASSERT_NE(view, nullptr);
    view->lightSliders()[1]->setValue(1234);
    QTest::mouseClick(view->sendButtons()[1], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return calls("setInfraRedPWM") == 1; }));
    const client::Json sent = instrument.rpcCalls(QStringLiteral("setInfraRedPWM")).first().params;
    // Only the light whose button was clicked is sent, with the slider's current value; light 0 is
    // not in the list.
    EXPECT_EQ(sent, (client::Json{{"lights", {{{"lightNum", 1}, {"dutyCycle", 1234}}}}}));

    // The camera changes after the light was set but before the picture is asked for. The request
    // must name camera 1, so the selection is read when the delay ends, not when Send is clicked.
    QTest::mouseClick(view->cameraEntries()[1], Qt::LeftButton);
    // 1000 ms is short of the 1500 ms delay, and pending events are run so that a request sent too
    // early would be seen. pictureRequested() then steps through the remainder.
    services.clock.advance(1000);
    support::processEvents();
    EXPECT_TRUE(pictureRequests().isEmpty()) << "the picture waits 1500 ms after the reply";
    ASSERT_TRUE(pictureRequested(1));
    EXPECT_EQ(pictureRequests(), QList<qint64>{1});
}

TEST_F(PicturePage, AFailedOrRefusedSendShowsFailedAndAsksForNoPicture)
{
    instrument.onRpc(QStringLiteral("setInfraRedPWM"), support::FakeResponse::drop());
    ViewImage* view = openPage("T8D");
    ASSERT_NE(view, nullptr);
    // Two ways to fail: no reply at all, and a reply in which the instrument refuses the call.
    // Both must end the same way for the user.
    for (const auto& reply : {support::FakeResponse::drop(), support::FakeInstrument::refusal("500", "busy")}) {
        instrument.onRpc(QStringLiteral("setInfraRedPWM"), reply);
        // Both rounds wait for the same log line, so the one from the first round must not be left
        // to satisfy the second.
        client::clearLogs();
        QTest::mouseClick(view->sendButtons()[0], Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return logs.contains(QStringLiteral("ViewImage.setInfraRedPWM-error: ")); }));
        EXPECT_TRUE(waitUntil([&] { return support::toastText(window) == QStringLiteral("failed"); }));
        // Twice the normal delay, so a picture request scheduled in spite of the failure would
        // have fallen due by now.
        services.clock.advance(3000);
        support::processEvents();
        EXPECT_TRUE(pictureRequests().isEmpty());
    }
}

TEST_F(PicturePage, SavedCameraSettingsAskForThatCamerasPicture)
{
    std::function<void()> saved;
    int openedFor = -1;
    // This opener shows no panel; it keeps the camera number and the saved handler so that the
    // test can play the part of a successful save.
    ViewImage* view = openPage("T8D", [&](QWidget*, int camera, std::function<void()> onSaved) {
        openedFor = camera;
        saved = std::move(onSaved);
    });
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->cameraSettingsButtons()[1], Qt::LeftButton);
    EXPECT_EQ(openedFor, 1);
    ASSERT_TRUE(saved);
    saved();
    // The clock is not advanced here: unlike after Send, the request follows a save without the
    // 1500 ms wait.
    ASSERT_TRUE(waitUntil([&] { return pictureRequests().size() == 1; }));
    EXPECT_EQ(pictureRequests(), QList<qint64>{1}) << "camera 0 stays selected";
}

TEST_F(PicturePage, TheGearOpensThatCamerasVisionSensorPanel)
{
    // The two cameras have different values, so showing or saving the wrong one's settings would
    // be noticed.
    instrument.clientAttributes["isp"] = {{{"cameraId", 0}, {"expTime", 10000}, {"gain", 1024}},
                                          {{"cameraId", 1}, {"expTime", 12000}, {"gain", 8192}}};
    ViewImage* view = openPage("T8D");
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->cameraSettingsButtons()[1], Qt::LeftButton);
    auto* popup = qobject_cast<client::PopupWrap*>(topPopup());
    ASSERT_NE(popup, nullptr);
    auto* panel = qobject_cast<client::SettingCamera*>(popup->child());
    ASSERT_NE(panel, nullptr);
    // A click on a disabled button does nothing, so the test waits until confirming is possible.
    ASSERT_TRUE(waitUntil([&] { return popup->confirmButton()->isEnabled(); }));
    // The panel shows expTime divided by 1000: 12000 reads as 12, and confirming without an edit
    // sends 12000 again, for camera 1 alone.
    EXPECT_EQ(panel->exposure()->value(), 12);
    QTest::mouseClick(popup->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return pictureRequests().size() == 1; }));
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("ispCtl")).first().params,
              (client::Json{{"action", "setConfig"}, {"isp", {{{"cameraId", 1}, {"expTime", 12000}, {"gain", 8192}}}}}));
    EXPECT_EQ(pictureRequests(), QList<qint64>{1});
    EXPECT_EQ(topPopup(), nullptr);
}

TEST_F(PicturePage, APictureOnTheLiveStreamIsStoredAndShown)
{
    ViewImage* view = openPage("T8D");
    ASSERT_NE(view, nullptr);
    // A picture pushed before the page's socket is connected would reach nobody.
    ASSERT_TRUE(waitUntil([&] { return instrument.ws().clientCount() == 1; }));
    const QByteArray bytes = support::jpeg(Qt::magenta);
    // The same time identifies the shot in the model and forms the path of its file, so it is kept
    // for both checks.
    const qint64 ms = services.clock.nowMs();
    instrument.ws().pushImage(0, QString::fromLatin1(bytes.toBase64()), ms);

    const client::HistoryImageModel& model = view->history()->model();
    ASSERT_TRUE(waitUntil([&] { return model.picture() && model.picture()->source() == QStringLiteral("history"); }));
    EXPECT_EQ(model.selectedMs(), ms);
    EXPECT_FALSE(view->history()->pictureArea()->showsEmptyState());
    QFile file(services->pictureWriter().picturePath(hometest::kDeviceId, 0, ms));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The stored file must hold the pushed JPEG byte for byte, decoded from base64 but not encoded
    // again.
    EXPECT_EQ(file.readAll(), bytes);
}

}  // namespace
