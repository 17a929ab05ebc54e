// What the panel shows for each model and status, and how it follows the holder.

#include "panel_fixture.h"

namespace {

using client::CruiseSetting;
using client::WyDeviceStatus;
using paneltest::Json;
using paneltest::PanelFixture;

struct ContentCase {
    const char* model;  // nullptr: no attribute set known
    // A row with a model must have a status too, because the test dereferences it whenever `model`
    // is set.
    std::optional<WyDeviceStatus> status;
    bool rotatable;
    // Not checked for rotatable models, whose rows hold false: the mode options it describes are
    // hidden there.
    bool modesUsable;
    const char* button;
    bool buttonEnabled;
};

// Joins model and status, as in `P4_idle`, so each pair may appear once in the table; googletest
// rejects duplicate names.
std::string contentName(const testing::TestParamInfo<ContentCase>& info)
{
    return std::string(info.param.model ? info.param.model : "noModel") + "_" + paneltest::statusName(info.param.status);
}

// The null check matters: streaming a null `const char*` is undefined, and one row has no model.
void PrintTo(const ContentCase& row, std::ostream* os)
{
    *os << (row.model ? row.model : "noModel") << " " << paneltest::statusName(row.status);
}

class MeasurePanel : public PanelFixture {};

// Adds the parameter through the interface class because `PanelFixture` is already a googletest
// fixture; `TestWithParam` would bring in a second `testing::Test` base.
class PanelContent : public PanelFixture, public testing::WithParamInterface<ContentCase> {};

TEST_P(PanelContent, FollowsModelAndStatus)
{
    const ContentCase& c = GetParam();
    // Without a model nothing is made known, and the panel must still open.
    if (c.model)
        know(QString::fromLatin1(c.model), *c.status);
    open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(popup()->titleLabel()->text(), QStringLiteral("Measurement"));
    EXPECT_EQ(popup()->confirmButton(), nullptr);
    EXPECT_EQ(popup()->requestedWidth(), 450);

    // The two kinds of model exclude each other: a rotatable one shows the cruise row and its
    // steppers, any other shows the measuring modes.
    EXPECT_EQ(panel->stepper(CruiseSetting::rotationWaitTime)->isVisible(), c.rotatable);
    EXPECT_EQ(panel->cruiseRow()->isVisible(), c.rotatable);
    EXPECT_EQ(panel->syncOption()->isVisible(), !c.rotatable);
    if (!c.rotatable) {
        EXPECT_EQ(panel->syncOption()->isEnabled(), c.modesUsable);
        EXPECT_EQ(panel->roundRobinOption()->isEnabled(), c.modesUsable);
        EXPECT_EQ(panel->durationInput()->field()->isEnabled(), c.modesUsable);
        // Synchronous mode is the one selected on opening, so the duration field is visible and
        // the interval field is not.
        EXPECT_TRUE(panel->syncOption()->isChecked());
        EXPECT_TRUE(panel->durationInput()->isVisible());
        EXPECT_FALSE(panel->intervalInput()->isVisible());
    }
    EXPECT_EQ(panel->actionButton()->text(), QString::fromLatin1(c.button));
    EXPECT_EQ(panel->actionButton()->isEnabled(), c.buttonEnabled);
}

// Idle offers the start; every other status, and no status at all, offers the stop. Initializing
// is the one case where the button is disabled. The mode options can be used just in idle, so an
// unknown status locks them while leaving the stop enabled. The lower-case `m9l` must still count
// as rotatable.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelContent,
    testing::Values(ContentCase{"P4", WyDeviceStatus::idle, false, true, "Start measurement", true},
                    ContentCase{"P4", WyDeviceStatus::initializing, false, false, "Stop", false},
                    ContentCase{"P4", WyDeviceStatus::measuring, false, false, "Stop", true},
                    ContentCase{"T8L", WyDeviceStatus::testing, false, false, "Stop", true},
                    ContentCase{"T8L", WyDeviceStatus::accuracyCalibration, false, false, "Stop", true},
                    ContentCase{nullptr, std::nullopt, false, false, "Stop", true},
                    ContentCase{"M7", WyDeviceStatus::idle, true, false, "Start measurement", true},
                    ContentCase{"m9l", WyDeviceStatus::measuring, true, false, "Stop", true},
                    ContentCase{"M7", WyDeviceStatus::initializing, true, false, "Stop", false}),
    contentName);

// One open panel goes through three changes, so this covers redrawing in place, where the table
// above covers the first drawing. The last step also swaps the model, and the rows must change
// over from modes to cruise.
TEST_F(MeasurePanel, RedrawsAtEveryStateOfTheHolder)
{
    know("P4", WyDeviceStatus::idle);
    open();
    device.add(client::ReceivedWyDeviceStatusUpdate{"1"});  // measuring
    settle();
    EXPECT_EQ(panel->actionButton()->text(), "Stop");
    EXPECT_FALSE(panel->syncOption()->isEnabled());
    device.add(client::ReceivedWyDeviceStatusUpdate{"0"});  // initializing
    settle();
    EXPECT_FALSE(panel->actionButton()->isEnabled());
    know("M7", WyDeviceStatus::idle);
    EXPECT_EQ(panel->actionButton()->text(), "Start measurement");
    EXPECT_TRUE(panel->cruiseRow()->isVisible());
    EXPECT_FALSE(panel->syncOption()->isVisible());
}

struct StepperCase {
    const char* name;
    Json shared;  // the attribute set's cruise keys
    // Picks the order of opening and learning the attributes; both orders must end with the same
    // values.
    bool knownBeforeOpening;
    std::array<int, 3> shown;  // wait, time per point, velocity
};

class StepperLoading : public PanelFixture, public testing::WithParamInterface<StepperCase> {};

TEST_P(StepperLoading, ClampsTheAttributes)
{
    const StepperCase& c = GetParam();
    if (c.knownBeforeOpening) {
        know("M7", WyDeviceStatus::idle, c.shared);
        open();
    } else {
        open();
        know("M7", WyDeviceStatus::idle, c.shared);
    }
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((std::array<int, 3>{panel->stepper(CruiseSetting::rotationWaitTime)->value(),
                                  panel->stepper(CruiseSetting::cruisePointMeasureTime)->value(),
                                  panel->stepper(CruiseSetting::motorVelocity)->value()}),
              c.shown);
    // Loading shows the values; it saves nothing.
    EXPECT_TRUE(instrument.rpcCalls("wySetAttributes").isEmpty());
}

// The rows fix the ranges: wait and time per point stay within 10 to 300, velocity within 1 to
// 1000. So 3 becomes 10, 301 becomes 300 and 5000 becomes 1000. A missing key isn't the same as a
// low one: velocity falls back to 5 when absent, but a stored 0 is raised to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, StepperLoading,
    testing::Values(StepperCase{"absentKeys", Json::object(), true, {10, 10, 5}},
                    StepperCase{"asStored",
                                {{"rotationWaitTime", 30}, {"cruisePointMeasureTime", 45}, {"motorVelocity", 200}},
                                true,
                                {30, 45, 200}},
                    StepperCase{"clampedBelow",
                                {{"rotationWaitTime", 3}, {"cruisePointMeasureTime", 0}, {"motorVelocity", 0}},
                                true,
                                {10, 10, 1}},
                    StepperCase{"clampedAbove",
                                {{"rotationWaitTime", 500}, {"cruisePointMeasureTime", 301}, {"motorVelocity", 5000}},
                                true,
                                {300, 300, 1000}},
                    // Opened before the attributes came: the first set known fills them in.
                    StepperCase{"firstSetAfterOpening",
                                {{"rotationWaitTime", 30}, {"cruisePointMeasureTime", 45}, {"motorVelocity", 200}},
                                false,
                                {30, 45, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first set known fills the steppers, and after that they keep what they hold: the 60 that
// arrives with the measuring status leaves the 30 in place. Otherwise each update would undo a
// value being edited.
TEST_F(MeasurePanel, LaterSetsDoNotOverwriteTheSteppers)
{
    know("M7", WyDeviceStatus::idle, {{"rotationWaitTime", 30}});
    open();
    know("M7", WyDeviceStatus::measuring, {{"rotationWaitTime", 60}});
    EXPECT_EQ(panel->stepper(CruiseSetting::rotationWaitTime)->value(), 30);
}

TEST_F(MeasurePanel, ClosesWhenTheHolderGoes)
{
    // A holder of the test's own, so that it can be destroyed while the panel is open;
    // `startMeasure` takes it by reference.
    auto owned = std::make_unique<client::WyDeviceBloc>(QStringLiteral("WY0002"), QStringLiteral("127.0.0.1"),
                                                        repository, api());
    panel = client::startMeasure(&window, *owned, *services);
    settle();
    // Proves the popup was there first; without this the final checks would also pass for a panel
    // that never opened.
    ASSERT_NE(popup(), nullptr);
    // The panel must close by itself when its holder is destroyed, or it would be left with a
    // dangling reference. Events are processed before checking, and the guarded `panel` pointer
    // shows that the widget was deleted and not just hidden.
    owned.reset();
    settle();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(panel.isNull());
}

}  // namespace
