// The history-picture panel over real holders: which shot the selected time picks,
// stepping and its ends, pushed pictures saved before they are announced and shown,
// the sample picture and the empty state, camera changes, the day and time pickers,
// the target frames with the cruise filter, and the picture request.

#include "history_fixture.h"

#include "support/screen_probe.h"
#include "ui/components/cruise_point_selector.h"
#include "ui/components/modal_overlay.h"
#include "ui/device_home/pictures/shot_date_picker.h"
#include "ui/components/column_picker.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using support::waitUntil;

// Log text expected when the selected camera has no shots. It is not ASCII, so tests convert it
// with fromUtf8 before comparing.
constexpr const char* kNoShots = "更新图片失败: 没有历史图片";

// Common ground for the panel tests. Nothing is written or opened up front: each test places its
// shots first and then calls open(), so it decides what the panel finds.
class HistoryImageTest : public HistoryTest {
protected:
    // Shots of camera 0 at base + 1000, 2000 and 3000 ms.
    void threeShots()
    {
        // Each shot has its own colour, so shownColour can tell which file was really decoded,
        // independently of the timestamp.
        writeShot(0, base + 1000, Qt::red);
        writeShot(0, base + 2000, Qt::green);
        writeShot(0, base + 3000, Qt::blue);
    }
    // The sheet now lying over the window, or null once it has closed; the picker tests rely on
    // both.
    [[nodiscard]] QWidget* topSheet() const
    {
        return support::overlayContent(window);
    }

    // Ten seconds before the fake clock's start, so the shots at base + 1000 to base + 4000 lie in
    // the past and a picture pushed at the current clock time is newer than them.
    const qint64 base = clock.nowMs() - 10'000;
};

// No time is chosen here, so the newest shot must come from the panel's own start.
TEST_F(HistoryImageTest, OpensOnTheNewestShot)
{
    threeShots();
    open();
    ASSERT_TRUE(shows(base + 3000));
    // shownColour dereferences the picture, so it may only run after shows has confirmed that
    // there is one.
    EXPECT_TRUE(near(shownColour(), Qt::blue));
    EXPECT_FALSE(panel->pictureArea()->showsEmptyState());
    const QDateTime shown = QDateTime::fromMSecsSinceEpoch(base + 3000, Qt::LocalTime);
    EXPECT_EQ(panel->timeButton()->text(), shown.toString(QStringLiteral("HH:mm:ss")));
    EXPECT_EQ(panel->dateButton()->text(), shown.toString(QStringLiteral("yyyy/MM/dd")));
}

// One row of the choice table; both times are offsets in milliseconds from base.
struct ChoiceCase {
    const char* name;
    qint64 selected;  // after base
    qint64 shown;
};

class ShotChoice : public HistoryImageTest, public testing::WithParamInterface<ChoiceCase> {};

// The first shot at or after the chosen time wins: 2500 gives 3000. Past the last shot the newest
// is taken, so 3500 also gives 3000, while 500 gives the oldest, 1000.
TEST_P(ShotChoice, TakesTheShotAtOrAfterTheSelectedTime)
{
    threeShots();
    open();
    ASSERT_TRUE(shows(base + 3000));
    // shows also compares selectedMs, so the selection has to move onto the shot itself: after
    // choosing 2500 it must read 3000.
    model().setDateTime(base + GetParam().selected);
    EXPECT_TRUE(shows(base + GetParam().shown));
}

// The row's name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ShotChoice,
                         testing::Values(ChoiceCase{"exact", 2000, 2000}, ChoiceCase{"between", 2500, 3000},
                                         ChoiceCase{"afterAll", 3500, 3000}, ChoiceCase{"beforeAll", 500, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryImageTest, StepsStopAtTheEnds)
{
    threeShots();
    open();
    ASSERT_TRUE(shows(base + 3000));
    QTest::mouseClick(panel->nextButton(), Qt::LeftButton);
    // The expected shot is already showing, so shows would succeed at once. Running the events
    // first gives a wrong step the chance to take effect.
    support::processEvents();
    EXPECT_TRUE(shows(base + 3000)) << "next on the newest shot does nothing";

    QTest::mouseClick(panel->previousButton(), Qt::LeftButton);
    ASSERT_TRUE(shows(base + 2000));
    QTest::mouseClick(panel->previousButton(), Qt::LeftButton);
    ASSERT_TRUE(shows(base + 1000));
    QTest::mouseClick(panel->previousButton(), Qt::LeftButton);
    support::processEvents();
    EXPECT_TRUE(shows(base + 1000)) << "previous on the oldest shot does nothing";
    EXPECT_TRUE(near(shownColour(), Qt::red));
}

// Starts on the oldest shot and steps twice, 1000 to 2000 to 3000. The load of 2000 is overtaken
// and must never be announced.
TEST_F(HistoryImageTest, TwoQuickStepsShowOnlyTheSecondShot)
{
    threeShots();
    open();
    ASSERT_TRUE(shows(base + 3000));
    model().setDateTime(base + 1000);
    ASSERT_TRUE(shows(base + 1000));

    // Connected only after the shot at 1000 is up, so the list holds nothing but announcements
    // caused by the two clicks.
    QList<qint64> shown;
    QObject::connect(&model(), &client::HistoryImageModel::pictureChanged,
                     [&] { shown.append(model().picture()->timestamp().toMSecsSinceEpoch()); });
    // Both before the first load can end.
    panel->nextButton()->click();
    // This click has to step from the selected time, not from the picture still on screen;
    // otherwise both clicks would aim at 2000.
    panel->nextButton()->click();
    ASSERT_TRUE(shows(base + 3000));
    // Lets a late result of the overtaken load arrive before the list is compared.
    support::processEvents();
    EXPECT_EQ(shown, QList<qint64>{base + 3000});
}

// The sample stands in only at the start. Once the camera changes to another one without shots,
// the picture is null and the empty label takes over.
TEST_F(HistoryImageTest, SamplePictureAtStartThenTheEmptyStateForACameraWithoutShots)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return model().picture() != nullptr; }));
    EXPECT_EQ(model().picture()->source(), QStringLiteral("default"));
    EXPECT_EQ(model().picture()->size(), QSize(640, 480));
    EXPECT_TRUE(logs.contains(QString::fromUtf8(kNoShots)));

    selectCamera(1);
    ASSERT_TRUE(waitUntil([&] { return panel->pictureArea()->showsEmptyState(); }));
    EXPECT_EQ(panel->pictureArea()->emptyLabel()->text(), QStringLiteral("No historical images available"));
    support::processEvents();
    EXPECT_EQ(model().picture(), nullptr) << "the sample does not come back";
}

TEST_F(HistoryImageTest, WithoutTheSampleAssetTheEmptyStateShows)
{
    // The asset root is normally the Qt resource root. A folder on disk without the sample makes
    // its load fail, which leaves the empty state.
    open(temp.roots.documents);
    ASSERT_TRUE(waitUntil([&] { return logs.contains(QStringLiteral("加载示例图片失败: ")); }));
    EXPECT_TRUE(panel->pictureArea()->showsEmptyState());
}

TEST_F(HistoryImageTest, PushedPictureOfTheSelectedCameraIsSavedThenShown)
{
    threeShots();
    open();
    ASSERT_TRUE(shows(base + 3000));
    // Going back to the oldest shot first proves that a push moves the selection even when the
    // newest shot is not the one being viewed.
    model().setDateTime(base + 1000);
    ASSERT_TRUE(shows(base + 1000));

    clock.advance(5);
    // Read before the push because the saved file is named after the clock's time; the fake clock
    // stands still until it is advanced, so the path can be predicted.
    const qint64 ms = clock.nowMs();
    const QByteArray bytes = jpeg(Qt::yellow);
    // The file exists by the time the holder hears of it.
    bool fileWasThere = false;
    QObject::connect(&device, &client::WyDeviceBloc::stateChanged, [&](const client::WyDeviceState& state) {
        const auto it = state.cameraPicture.find(0);
        if (it != state.cameraPicture.end() && it->second == pathFor(0, ms))
            fileWasThere = QFile::exists(it->second);
    });
    push(bytes, 0);
    ASSERT_TRUE(shows(ms));
    EXPECT_TRUE(fileWasThere);
    EXPECT_EQ(reportedPicture(0), pathFor(0, ms));
    // The file must hold the pushed bytes unchanged, so saving may not decode and compress the
    // picture again.
    EXPECT_EQ(contentOf(pathFor(0, ms)), bytes);
    EXPECT_TRUE(near(shownColour(), Qt::yellow));
    EXPECT_EQ(model().shotTimes(0), (client::ShotTimes{base + 1000, base + 2000, base + 3000, ms}));
    EXPECT_TRUE(logs.contains(QStringLiteral("图像已保存到: ") + pathFor(0, ms)));
}

// Camera 0 stays selected while camera 1 receives a picture: the file, the reported path and the
// shot list change, but the view does not.
TEST_F(HistoryImageTest, PushedPictureOfAnotherCameraIsSavedAndListedOnly)
{
    threeShots();
    open();
    ASSERT_TRUE(shows(base + 3000));
    const qint64 ms = clock.nowMs();
    push(jpeg(Qt::yellow), 1);
    ASSERT_TRUE(waitUntil([&] { return reportedPicture(1) == pathFor(1, ms); }));
    EXPECT_EQ(model().shotTimes(1), client::ShotTimes{ms});
    support::processEvents();
    EXPECT_TRUE(shows(base + 3000));
    EXPECT_TRUE(near(shownColour(), Qt::blue));

    // Its folder read later does not list that shot twice.
    selectCamera(1);
    ASSERT_TRUE(shows(ms, 1));
    EXPECT_EQ(model().shotTimes(1), client::ShotTimes{ms});
}

TEST_F(HistoryImageTest, PictureTextThatIsNoPictureIsOnlyLogged)
{
    open();
    // Counts the matching log lines instead of looking for one, since the same prefix is expected
    // once per bad text.
    const auto failures = [this] { return logs.texts().filter(QStringLiteral("处理图片数据时出错: ")).size(); };
    int expected = 0;
    for (const char* text : {"", "not base64!", "aGVsbG8="}) {
        pushText(QString::fromLatin1(text), 0);
        ++expected;
        // Waiting for each failure before the next push ties every log line to its text, so a text
        // that passes silently is named in the message.
        ASSERT_TRUE(waitUntil([&] { return failures() == expected; })) << text;
    }
    support::processEvents();
    EXPECT_FALSE(QDir(cameraFolder(0)).exists());
    // The device state still holds its initial sample path, so a rejected text was never reported
    // as a picture.
    EXPECT_EQ(reportedPicture(0), QString::fromLatin1(client::WyDeviceState::kSamplePicture));
}

// With 1000 selected, camera 1 must show 2000, its first shot from that time on. Jumping to its
// newest would show 4000, which is why that shot is there.
TEST_F(HistoryImageTest, ACameraChangeKeepsTheSelectedTime)
{
    setModel(QStringLiteral("T8D"));
    writeShot(0, base + 1000, Qt::red);
    writeShot(0, base + 3000, Qt::blue);
    writeShot(1, base + 2000, Qt::green);
    writeShot(1, base + 4000, Qt::yellow);
    open();
    ASSERT_TRUE(shows(base + 3000));
    model().setDateTime(base + 1000);
    ASSERT_TRUE(shows(base + 1000));
    selectCamera(1);
    EXPECT_TRUE(shows(base + 2000, 1));
    EXPECT_TRUE(logs.contains(QStringLiteral("监听到切换摄像头事件")));
}

TEST_F(HistoryImageTest, AMissingShotFileIsLoggedAndThePictureStays)
{
    threeShots();
    // A file that counts by its name but is no picture.
    QFile bad(cameraFolder(0) + QStringLiteral("/0_image_%1.jpg").arg(base + 4000));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no picture");
    bad.close();
    open();
    // The bad file is the newest by name, so opening picks it first and already logs one decoding
    // failure.
    ASSERT_TRUE(waitUntil([&] { return logs.contains(QStringLiteral("更新图片失败: cannot decode")); }));
    model().setDateTime(base + 2000);
    ASSERT_TRUE(shows(base + 2000));
    const auto failures = [this] { return logs.texts().filter(QStringLiteral("更新图片失败: cannot decode")).size(); };
    // The count is taken after that first failure; merely looking for the text would succeed
    // before the second attempt had run.
    const auto before = failures();
    model().setDateTime(base + 4000);
    ASSERT_TRUE(waitUntil([&] { return failures() > before; }));
    ASSERT_NE(model().picture(), nullptr);
    // Checks the picture's own time rather than calling shows, which would also require the
    // selection to be back at 2000.
    EXPECT_EQ(model().picture()->timestamp().toMSecsSinceEpoch(), base + 2000) << "the shown picture stays";
}

// Tests of the day and time sheets. The shots lie on two days with an empty day between them, so
// both a day with a choice of times and a day with none can be picked.
class DayPicks : public HistoryImageTest {
protected:
    // Shots on the 10th (08:00, 09:30) and the 12th (07:15) of a month, local time.
    void shotsOnTwoDays()
    {
        // All in one colour, because these tests tell shots apart by time alone. Local time is
        // used since the panel's buttons and days are local too.
        for (const auto& [day, time] : {std::pair{day10, QTime(8, 0)}, std::pair{day10, QTime(9, 30)},
                                        std::pair{day12, QTime(7, 15)}})
            writeShot(0, QDateTime(day, time, Qt::LocalTime).toMSecsSinceEpoch(), Qt::gray);
    }
    [[nodiscard]] static qint64 at(QDate day, QTime time)
    {
        return QDateTime(day, time, Qt::LocalTime).toMSecsSinceEpoch();
    }
    // Goes through the real sheet: opens it from the date button, sets the day and confirms. The
    // ASSERT leaves only this helper, so callers check the shown shot afterwards.
    void pickInCalendar(QDate day)
    {
        QTest::mouseClick(panel->dateButton(), Qt::LeftButton);
        auto* picker = qobject_cast<client::ShotDatePicker*>(topSheet());
        ASSERT_NE(picker, nullptr);
        picker->calendar()->setSelectedDate(day);
        QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    }

    const QDate day10 = QDate(2023, 11, 10);
    const QDate day12 = QDate(2023, 11, 12);
};

TEST_F(DayPicks, TheCalendarRunsFromTheFirstToTheLastDayAndGreysDaysWithoutShots)
{
    shotsOnTwoDays();
    open();
    ASSERT_TRUE(shows(at(day12, QTime(7, 15))));
    QTest::mouseClick(panel->dateButton(), Qt::LeftButton);
    auto* picker = qobject_cast<client::ShotDatePicker*>(topSheet());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->calendar()->minimumDate(), day10);
    EXPECT_EQ(picker->calendar()->maximumDate(), day12);
    EXPECT_EQ(picker->calendar()->selectedDate(), day12);
    EXPECT_FALSE(picker->isGreyed(day10));
    // The 11th lies inside the range but has no shot; it is greyed, yet the next test shows that
    // it can still be picked.
    EXPECT_TRUE(picker->isGreyed(day10.addDays(1)));
    EXPECT_FALSE(picker->isGreyed(day12));
}

TEST_F(DayPicks, ADayWithoutShotsShowsTheNextShotOrTheNewest)
{
    shotsOnTwoDays();
    open();
    ASSERT_TRUE(shows(at(day12, QTime(7, 15))));
    pickInCalendar(day10);
    ASSERT_TRUE(shows(at(day10, QTime(8, 0))));
    // The 11th is empty, so the search runs on to the first later shot, the 12th at 07:15.
    pickInCalendar(day10.addDays(1));
    ASSERT_TRUE(shows(at(day12, QTime(7, 15)))) << "the first shot of a later day";
    EXPECT_EQ(topSheet(), nullptr);
}

TEST_F(DayPicks, WithoutShotsTheCalendarOffersAFixedYear)
{
    // With no shots there is no first or last day to limit the calendar, so the expected limits
    // are constants that do not depend on the fake clock.
    open();
    QTest::mouseClick(panel->dateButton(), Qt::LeftButton);
    auto* picker = qobject_cast<client::ShotDatePicker*>(topSheet());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2025, 6, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2026, 6, 1));
}

TEST_F(DayPicks, TheTimePickerOffersTheShotsOfTheSelectedDay)
{
    shotsOnTwoDays();
    open();
    ASSERT_TRUE(shows(at(day12, QTime(7, 15))));
    // 09:00 falls between the day's two shots and moves on to 09:30, which makes the second row
    // the one to be preselected.
    model().setDateTime(at(day10, QTime(9, 0)));
    ASSERT_TRUE(shows(at(day10, QTime(9, 30))));

    QTest::mouseClick(panel->timeButton(), Qt::LeftButton);
    auto* picker = qobject_cast<client::ColumnPicker*>(topSheet());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedRows(), QList<int>{1}) << "the shot shown is preselected";
    // The single column lists the 10th only, oldest first: row 0 is 08:00 and row 1 is 09:30.
    picker->selectRow(0, 0);
    picker->confirm();
    EXPECT_TRUE(shows(at(day10, QTime(8, 0))));
    EXPECT_EQ(topSheet(), nullptr);
}

// Frames: a target of camera 0 on path 1 at point 10, one seen from point 10 through
// its transitions (with a transition region), one without a region, one on path 2
// and one of camera 1.
struct FrameCase {
    // One row of the filter table. An empty path or point means that nothing is chosen there, and
    // framed lists the expected ids in the order the targets were placed.
    const char* name;
    const char* model;
    std::optional<qint64> path;
    std::optional<qint64> point;
    QStringList framed;
};

class Frames : public HistoryTest, public testing::WithParamInterface<FrameCase> {
protected:
    // Builds a target with the same 100 to 200 region each time. The id is passed twice so that a
    // frame's label can be checked against it, and relation and transition region stay unset
    // unless given.
    static client::Target on(const QString& id, qint64 camera, std::optional<qint64> path, std::optional<qint64> point,
                             std::vector<qint64> transitions = {}, std::optional<client::DisplayRect> transitionRect = {})
    {
        client::Target t = client::Target::create(id, client::DisplayRect{100, 100, 200, 200}, id);
        t.cameraId = camera;
        t.cruisingPath = path;
        t.cruisingPoint = point;
        if (!transitions.empty())
            t.transitionRelation = transitions;
        if (transitionRect)
            t.traRoi = client::roiFromRect(*transitionRect);
        return t;
    }
};

TEST_P(Frames, FollowTheCameraAndTheCruiseFilter)
{
    setModel(QString::fromLatin1(GetParam().model));
    placeTargets({on("atPoint", 0, 1, 10), on("seen", 0, 1, 11, {10}, client::DisplayRect{300, 200, 360, 260}),
                  on("seenNoRegion", 0, 1, 12, {10}), on("otherPath", 0, 2, 20), on("camera1", 1, 1, 10)});
    open();
    // Set after the targets are in the holder and the panel is open, so the filter is applied to a
    // complete list.
    model().setCruiseSelection({GetParam().path, GetParam().point});
    QStringList framed;
    for (const auto& frame : model().frames()) {
        framed << frame.id;
        EXPECT_EQ(frame.label, frame.id);
    }
    EXPECT_EQ(framed, GetParam().framed);
}

// The fixed model ignores the filter. On a rotatable one, path 1 with point 10 also frames targets
// of points 11 and 12, because their transitions name 10. A point without a path frames every
// target of the camera, even those away from point 20. The target of camera 1 never appears, as
// camera 0 stays selected.
INSTANTIATE_TEST_SUITE_P(
    Table, Frames,
    testing::Values(FrameCase{"fixedModelFramesEveryTargetOfTheCamera", "T8D", std::nullopt, std::nullopt,
                              {"atPoint", "seen", "seenNoRegion", "otherPath"}},
                    FrameCase{"rotatableWithoutPointFramesNothing", "M9L", 1, std::nullopt, {}},
                    FrameCase{"pathAndPoint", "M9L", 1, 10, {"atPoint", "seen", "seenNoRegion"}},
                    FrameCase{"pointWithoutPath", "M9L", std::nullopt, 20,
                              {"atPoint", "seen", "seenNoRegion", "otherPath"}},
                    FrameCase{"otherPath", "M9L", 2, 20, {"otherPath"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frames, TargetsSeenFromAnotherPointSitAtTheirTransitionRegion)
{
    setModel(QStringLiteral("M9L"));
    const client::DisplayRect transition{300, 200, 360, 260};
    placeTargets({on("atPoint", 0, 1, 10), on("seen", 0, 1, 11, {10}, transition), on("seenNoRegion", 0, 1, 12, {10})});
    open();
    model().setCruiseSelection({1, 10});
    const client::RegionList frames = model().frames();
    ASSERT_EQ(frames.size(), 3u);
    // Both sides go through the same conversion from stored region to display rectangle, so
    // rounding cannot make them differ.
    EXPECT_EQ(frames[0].rect, client::roi2rect(targets.state().targets[0]->roi));
    EXPECT_EQ(frames[1].rect, client::roi2rect(client::roiFromRect(transition)));
    // Without a transition region the frame sits in the middle: the target's own 100 by 100 region
    // is expected as 150 by 150 around 320, 240, the centre of a 640 by 480 picture.
    EXPECT_EQ(frames[2].rect, (client::DisplayRect{245, 165, 395, 315}));
}

// Path and point are checked separately against the new camera's targets. Camera 1 has only path 1
// with point 11, so path 1 survives without point 10, while path 2 goes together with its point.
TEST_F(Frames, ACameraChangeClearsAPathTheNewCameraLacks)
{
    setModel(QStringLiteral("M9L"));
    placeTargets({on("a", 0, 1, 10), on("b", 0, 2, 20), on("c", 1, 1, 11)});
    open();
    ASSERT_NE(panel->cruiseFilter(), nullptr);
    model().setCruiseSelection({1, 10});
    selectCamera(1);
    EXPECT_EQ(model().cruiseSelection(), (client::CruiseSelectionValue{1, std::nullopt})) << "point 10 is not on camera 1";
    // Path 2 exists only on camera 0, so that camera has to be selected again before the path is
    // chosen.
    selectCamera(0);
    model().setCruiseSelection({2, 20});
    selectCamera(1);
    EXPECT_EQ(model().cruiseSelection(), client::CruiseSelectionValue{}) << "path 2 is not on camera 1";
}

TEST_F(Frames, OnlyRotatableModelsHaveTheCruiseFilter)
{
    setModel(QStringLiteral("T8D"));
    open();
    EXPECT_EQ(panel->cruiseFilter(), nullptr);
    // The model changes while the panel is open, so the filter must appear without reopening it;
    // the wait allows for the panel to catch up.
    setModel(QStringLiteral("M7"));
    ASSERT_TRUE(waitUntil([&] { return panel->cruiseFilter() != nullptr; }));
}

TEST_F(HistoryImageTest, SwitchesFlipAndTheRequestAsksForTheSelectedCamera)
{
    threeShots();
    open();
    ASSERT_TRUE(shows(base + 3000));
    // The tooltip names what a click will do, not the present state: frames are on at first, so it
    // offers to hide them.
    EXPECT_EQ(panel->framesButton()->toolTip(), QStringLiteral("Hide Target"));
    QTest::mouseClick(panel->framesButton(), Qt::LeftButton);
    EXPECT_FALSE(model().showTargets());
    EXPECT_EQ(panel->framesButton()->toolTip(), QStringLiteral("Show Target"));
    EXPECT_FALSE(panel->pictureArea()->painter().showROIs());
    QTest::mouseClick(panel->timestampButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->pictureArea()->painter().showTimestamp());
    EXPECT_EQ(panel->timestampButton()->toolTip(), QStringLiteral("Show Timestamp"));

    // Camera 1 has no shots here, yet a picture can still be requested for it.
    selectCamera(1);
    QTest::mouseClick(panel->requestButton(), Qt::LeftButton);
    // Expected right after the click, before the wait for the call, so this line tells that the
    // request was sent, not that a picture came.
    EXPECT_TRUE(logs.contains(QStringLiteral("成功请求获取最新图片")));
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls(QStringLiteral("wyGetLatestPicture")).size() == 1; }));
    // The default of -1 turns a missing cameraId into a plain mismatch instead of an exception.
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("wyGetLatestPicture")).first().params.value("cameraId", -1), 1);
}

TEST_F(HistoryImageTest, AFailedRequestIsLogged)
{
    // Set up before the click, so the first request already meets the dropped connection. The
    // failure line must name camera 0, the one selected at the start.
    instrument.onRpc(QStringLiteral("wyGetLatestPicture"), support::FakeResponse::drop());
    open();
    QTest::mouseClick(panel->requestButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return logs.contains(QStringLiteral(" , 摄像头 : 0")); }));
}

}  // namespace
