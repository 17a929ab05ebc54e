// The motorised families' rules on the canvas model: which frames a cruise choice
// shows, how a frame of another point is drawn, what a gesture's end sends, the zoom
// without an upper limit and the M9 camera pinning.

#include "roi_canvas/model_support.h"
#include "ui/components/roi_selector/roi_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using client::RoiFamily;
using client::CanvasGesture;
using client::CanvasTarget;
using client::CruiseChoice;
using client::DisplayRect;
using client::RoiCanvasModel;
using roitest::edges;
using roitest::words;

constexpr auto kNone = std::nullopt;
const DisplayRect kOwn{100, 100, 200, 200};
const DisplayRect kTransfer{420, 330, 480, 390};  // clear of the default box
const DisplayRect kDefault = RoiCanvasModel::kDefaultTransferRect;

CanvasTarget at(const QString& id, qint64 camera, std::optional<qint64> path, std::optional<qint64> point,
                std::vector<qint64> seenAt = {}, std::optional<DisplayRect> transfer = std::nullopt,
                DisplayRect own = kOwn)
{
    return CanvasTarget{id, camera, own, path, point, std::move(seenAt), transfer};
}

// A: its own point 2 of path 1. B: point 3, also seen at 2, with a transfer region.
// C: point 3 only. D: path 2. E: no path. F: point 3, seen at 2, no transfer region.
// G: like A but on camera 1.
QList<CanvasTarget> mixed()
{
    return {at("A", 0, 1, 2),          at("B", 0, 1, 3, {2}, kTransfer), at("C", 0, 1, 3),
            at("D", 0, 2, 2),          at("E", 0, kNone, kNone),        at("F", 0, 1, 3, {4, 2}),
            at("G", 1, 1, 2)};
}

// Labels of the shown frames, in drawing order.
QStringList labels(const RoiCanvasModel& model)
{
    QStringList out;
    for (const auto& entry : *model.rois())
        out << entry.label.value_or(QStringLiteral("?"));
    return out;
}

class FamilyModel : public testing::Test {
protected:
    void make(RoiFamily family, CruiseChoice cruise = {})
    {
        model = RoiCanvasModel({}, family, cruise);
        model.setPictureSize(0, QSizeF(640, 480));
        model.setPictureSize(1, QSizeF(640, 480));
        model.setBox(QSizeF(640, 480));
    }
    QStringList frames(QList<CanvasTarget> targets, std::optional<QString> selected = std::nullopt)
    {
        return words(model.observeTargets(std::move(targets), std::move(selected)));
    }
    QStringList press(QPointF p) { return words(model.start(CanvasGesture{p, {}, 1, 1})); }
    void drag(QPointF p) { (void)model.update(CanvasGesture{p, {}, 1, 1}); }
    QStringList release() { return words(model.end(1)); }
    QStringList pinch(double scale)
    {
        (void)model.start(CanvasGesture{{320, 240}, {}, 1, 2});
        (void)model.update(CanvasGesture{{320, 240}, {}, scale, 2});
        return words(model.end(2));
    }

    RoiCanvasModel model;
};

TEST_F(FamilyModel, CruiseChoiceFiltersTheFrames)
{
    struct Row {
        RoiFamily family;
        CruiseChoice cruise;
        QStringList expected;
    };
    const Row rows[] = {
        {RoiFamily::m7, {}, {}},
        {RoiFamily::m7, {1, kNone}, {}},
        {RoiFamily::m7, {kNone, 2}, {}},
        {RoiFamily::m7, {1, 2}, {"A", "'B", "'F", "G"}},  // whatever camera
        {RoiFamily::m7, {1, 3}, {"B", "C", "F"}},
        {RoiFamily::m7, {1, 4}, {"'F"}},
        {RoiFamily::m7, {2, 2}, {"D"}},
        {RoiFamily::m7, {3, 2}, {}},
        {RoiFamily::m9, {}, {"A", "B", "C", "D", "E", "F"}},  // the selected camera only
        {RoiFamily::m9, {1, kNone}, {"A", "B", "C", "F"}},
        {RoiFamily::m9, {1, 2}, {"A", "'B", "'F"}},
        {RoiFamily::m9, {2, kNone}, {"D"}},
        {RoiFamily::m9, {kNone, 2}, {"A", "'B", "'C", "D", "'E", "'F"}},
    };
    for (const Row& row : rows) {
        make(row.family, row.cruise);
        (void)frames(mixed());
        EXPECT_EQ(labels(model), row.expected)
            << (row.family == RoiFamily::m7 ? "m7 " : "m9 ") << row.cruise.path.value_or(-1) << "/"
            << row.cruise.point.value_or(-1);
    }
}

TEST_F(FamilyModel, TransferFramesUseTheTransferRegionOrTheDefaultBox)
{
    make(RoiFamily::m7, {1, 2});
    (void)frames(mixed());
    std::map<QString, DisplayRect> shown;
    for (const auto& entry : *model.rois())
        shown[entry.id] = entry.rect;
    EXPECT_EQ(shown.at("A"), kOwn);
    EXPECT_EQ(shown.at("B"), kTransfer);
    EXPECT_EQ(shown.at("F"), (DisplayRect{245, 165, 395, 315}));
}

TEST(FamilyLabels, TheApostropheCountsInTheShortening)
{
    const struct {
        QString id;
        QString drawn;
    } rows[] = {
        {"ABCDEFGHI", "'ABCDEFGHI"},        // ten with the mark: whole
        {"ABCDEFGHIJ", "'ABCDEFGHI..."},    // eleven: cut after the ninth character of the id
    };
    for (const auto& row : rows) {
        RoiCanvasModel model({}, RoiFamily::m7, {1, 2});
        (void)model.observeTargets({at(row.id, 0, 1, 3, {2})}, std::nullopt);
        ASSERT_EQ(model.rois()->size(), 1U);
        EXPECT_EQ(client::ROIPainter::shortLabel(*model.rois()->front().label), row.drawn);
    }
}

TEST_F(FamilyModel, ChoosingNoPathOrPointInM7ClearsTheSelection)
{
    make(RoiFamily::m7, {1, 2});
    (void)frames(mixed(), QStringLiteral("B"));
    ASSERT_EQ(model.selectedRect(), kTransfer);  // selected where it is shown
    (void)model.setCruise({1, kNone});
    EXPECT_TRUE(model.rois()->empty());
    EXPECT_EQ(model.selectedId(), kNone);
    EXPECT_EQ(model.selectedRect(), kNone);
    // Without frames a press clears the holder's selection.
    EXPECT_EQ(press({150, 150}), QStringList{"select:-"});
    (void)release();
    (void)model.setCruise({1, 2});
    EXPECT_EQ(labels(model), (QStringList{"A", "'B", "'F", "G"}));
}

TEST_F(FamilyModel, GestureEndSendsAMoveOrATransfer)
{
    struct Row {
        RoiFamily family;
        CruiseChoice cruise;
        QPointF pressAt;  // inside one frame only
        QString expected;
    };
    const Row rows[] = {
        {RoiFamily::m7, {1, 2}, {150, 150}, "move:A@110,110,210,210"},  // own point
        {RoiFamily::m7, {1, 2}, {440, 350}, "transfer:B@430,340,490,400"},
        {RoiFamily::m7, {1, 2}, {300, 200}, "transfer:F@255,175,405,325"},  // from the default box
        {RoiFamily::m9, {}, {150, 150}, "move:A@110,110,210,210"},
        {RoiFamily::m9, {1, kNone}, {510, 30}, "move:B@510,30,570,90"},  // no point: never a transfer
        {RoiFamily::m9, {1, 2}, {440, 350}, "transfer:B@430,340,490,400"},
        {RoiFamily::m9, {1, 3}, {30, 310}, "move:F@30,310,90,370"},  // F's own point
    };
    for (const Row& row : rows) {
        make(row.family, row.cruise);
        (void)frames({at("A", 0, 1, 2), at("B", 0, 1, 3, {2}, kTransfer, DisplayRect{500, 20, 560, 80}),
                      at("F", 0, 1, 3, {2}, kNone, DisplayRect{20, 300, 80, 360})});
        ASSERT_EQ(press(row.pressAt).size(), 1U) << row.expected.toStdString();
        drag(row.pressAt + QPointF(10, 10));
        EXPECT_EQ(release(), (QStringList{"rois", row.expected}));
    }
}

TEST_F(FamilyModel, CalibrationFramesStayWhileThePathChanges)
{
    make(RoiFamily::m7, {1, 2});
    (void)frames(mixed());
    const DisplayRect calibration{20, 30, 120, 130};
    model.observeDevice(true, calibration);
    (void)model.calibrationFlagChanged();
    for (const CruiseChoice& choice : {CruiseChoice{1, 3}, CruiseChoice{}, CruiseChoice{2, 2}}) {
        (void)model.setCruise(choice);
        ASSERT_EQ(model.rois()->size(), 1U);
        EXPECT_EQ(model.rois()->front().id, "calibration");
        EXPECT_EQ(model.selectedRect(), calibration);
    }
    (void)press({50, 50});
    EXPECT_EQ(release(), (QStringList{"rois", "calibration@" + edges(calibration)}));
    model.observeDevice(false, calibration);
    (void)model.calibrationFlagChanged();
    EXPECT_EQ(labels(model), QStringList{"D"});  // the last choice, applied on leaving
}

TEST_F(FamilyModel, PinchZoomsWithoutAnUpperLimitInTheMotorisedFamilies)
{
    struct Row {
        RoiFamily family;
        double expected;
    };
    for (const Row& row : {Row{RoiFamily::base, 8}, Row{RoiFamily::m7, 20}, Row{RoiFamily::m9, 20}}) {
        make(row.family);
        (void)pinch(20);
        EXPECT_EQ(model.scale(), row.expected);
        (void)pinch(0.01);
        EXPECT_EQ(model.scale(), 1);  // never below 1
    }
    // Pinches that would overflow are dropped; the view stays finite and usable.
    make(RoiFamily::m7, {1, 2});
    (void)frames(mixed());
    for (int i = 0; i < 4; ++i)
        (void)pinch(1e200);
    EXPECT_TRUE(std::isfinite(model.scale()));
    EXPECT_GT(model.scale(), 1e100);
    const DisplayRect d = model.imageDisplayRect();
    EXPECT_TRUE(std::isfinite(d.left) && std::isfinite(d.right) && std::isfinite(d.top) && std::isfinite(d.bottom));
}

TEST_F(FamilyModel, M9SelectionPinsItsCamera)
{
    make(RoiFamily::m9, {1, kNone});
    const QList<CanvasTarget> targets{at("A", 0, 1, 2), at("H", 1, 1, 5, {}, kNone, kTransfer), at("X", 1, 2, 2)};
    // A selection made elsewhere on camera 1 brings the canvas there, selected.
    EXPECT_EQ(frames(targets, QStringLiteral("H")), (QStringList{"camera:1", "pictures"}));
    EXPECT_EQ(model.selectedCameraId(), 1);
    EXPECT_EQ(labels(model), QStringList{"H"});
    EXPECT_EQ(model.selectedRect(), kTransfer);
    // A switch away comes straight back: the rebuild sees the new camera first.
    EXPECT_EQ(words(model.switchCamera(0)), (QStringList{"camera:0", "pictures", "camera:1", "pictures"}));
    EXPECT_EQ(model.selectedCameraId(), 1);
    // A selection outside the path filter pins nothing.
    EXPECT_EQ(frames(targets, QStringLiteral("X")), QStringList{});
    EXPECT_EQ(words(model.switchCamera(0)), (QStringList{"camera:0", "pictures"}));
    EXPECT_EQ(labels(model), QStringList{"A"});
    // A camera list from the host is not followed.
    EXPECT_TRUE(model.cameraIdsChanged({1, 2}).empty());
    EXPECT_EQ(model.selectedCameraId(), 0);
}

TEST_F(FamilyModel, M7HoldsOnePictureWhateverItsCamera)
{
    model = RoiCanvasModel({}, RoiFamily::m7, {1, 2});
    model.setBox(QSizeF(640, 480));
    model.setPictureSize(3, QSizeF(640, 480));
    EXPECT_EQ(model.imageDisplayRect(), (DisplayRect{0, 0, 640, 480}));
    (void)frames(mixed());
    EXPECT_EQ(press({440, 350}), QStringList{"select:B"});
    EXPECT_TRUE(model.switchCamera(1).empty());
}

}  // namespace
