// The fill-light panel over the real holder and a recording FakeInstrument: what the
// attribute set and the instrument's lights make of the list and the brightness, and
// what Confirm sends in which order, with the toast, the close and the callback.

#include "panels_fixture.h"

#include "support/fake_http_server.h"
#include "ui/components/number_input_slider.h"
#include "ui/device_home/panels/setting_pwm.h"
#include "view_models/setting_pwm_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

namespace panelstest {
namespace {

using client::SettingPwm;

// Sets up the device holder and the fake instrument, opens the fill-light panel and compares the
// list, the brightness and the exact requests that Confirm causes. lights() builds the
// instrument's light list, numbered from 0 in argument order. Attributes and replies must be in
// place before the panel opens, because opening it reads the lights; PwmFixture::open() keeps that
// order and waits for the read to end. PwmTable runs the saves row by row, and the single tests
// cover the state before a reply, the advanced mode, a missing callback and a late reply.
Json lights(std::initializer_list<int> duties)
{
    Json out = Json::array();
    int n = 0;
    for (int duty : duties)
        out.push_back({{"lightNum", n++}, {"dutyCycle", duty}});
    return out;
}

class PwmFixture : public PanelFixture {
public:
    SettingPwm* open(const Given& given, bool advanced, bool withCallback = true)
    {
        hold(given);
        services->config().switchAdvancedMode(advanced);
        // Cleared after the attributes are in and just before opening, so the first recorded
        // request is the panel's getInfraRedPWM. The table test relies on this when it skips one
        // request.
        instrument.clearRecords();
        auto* panel = opened<SettingPwm>(client::showSettingPwm(&window, holders.device, *services,
                                                                withCallback ? afterSave() : client::AfterSave()));
        // The prefix stops at the dash so that it matches whether the read succeeded or failed;
        // rows with a dropped reply come through here too.
        EXPECT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("getInfraRedPWM-")); }));
        support::processEvents();
        return panel;
    }
    [[nodiscard]] static QStringList entries(const SettingPwm& panel)
    {
        QStringList out;
        for (int i = 0; i < panel.lightBox()->count(); ++i)
            out << panel.lightBox()->itemText(i);
        return out;
    }
    // As a user does with the keyboard: down the box's entries from the current one.
    static void choose(SettingPwm& panel, int index)
    {
        QComboBox* box = panel.lightBox();
        box->setFocus();
        // Moves downwards only and stops when the index is reached, so the index must be that of
        // an existing entry. An index above the current entry leaves the box unchanged.
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
    }
};

using Act = std::function<void(PwmFixture&, SettingPwm&)>;

struct PwmRow {
    const char* name;
    // With nullopt the holder has no attribute set. Otherwise the function edits a set whose model
    // starts as P4, so a row that sets no model gets the P4 light list.
    Given given;
    std::function<void(support::FakeInstrument&)> instrument;
    bool advanced;
    Act act;
    QStringList listed;  // the light box's entries after the load
    int brightness;      // shown before Confirm
    QStringList sent;    // every request after getInfraRedPWM, in order
    const char* toast;
    // Whether the save goes through, which decides three checks: the panel closes, the callback
    // runs once, and it runs after the close.
    bool saved;
};

class PwmTable : public PwmFixture, public testing::WithParamInterface<PwmRow> {};

// The list and brightness are checked after act, so they show the user's changes but not yet any
// effect of Confirm.
TEST_P(PwmTable, ListsTheLightsAndSendsWhatConfirmFinds)
{
    const PwmRow& row = GetParam();
    if (row.instrument)
        row.instrument(instrument);
    SettingPwm* panel = open(row.given, row.advanced);
    ASSERT_NE(panel, nullptr);
    if (row.act)
        row.act(*this, *panel);
    EXPECT_EQ(entries(*panel), row.listed);
    EXPECT_EQ(panel->brightness()->value(), row.brightness);
    confirm();

    ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QString::fromUtf8(row.toast));
    // One more than the row lists, for the read made on opening. settled() also waits a little
    // longer, so an extra request would make the comparison below fail.
    ASSERT_TRUE(settled(row.sent.size() + 1));
    EXPECT_EQ(requests().mid(1), row.sent);
    EXPECT_EQ(isOpen(), !row.saved);
    EXPECT_EQ(callbacks, row.saved ? 1 : 0);
    if (row.saved)
        EXPECT_TRUE(closedAtCallback) << "the panel closes before the callback runs";
}

// Entry 0 addresses the lights together, so light n stands at index n + 1.
const QStringList kFour{"Apply To All", "Light0", "Light1", "Light2", "Light3"};
const QStringList kTwo{"Apply To All", "Light0", "Light1"};
const Given t8d = [](Attribute& a) { a.model = QStringLiteral("T8D"); };

// The brightness starts as the mean over the lights the model has: 1000 and 2001 give 1500.5,
// shown as 1501. T8D counts its two lights, so {700, 700, 900, 900} gives 700 and not 800. Without
// an attribute set the reply's own length decides the list, and no attributes are written even in
// advanced mode.
INSTANTIATE_TEST_SUITE_P(
    Saves, PwmTable,
    testing::Values(
        PwmRow{"noAttributeSetListsEveryReplyLightAndWritesNoAttributes", std::nullopt,
               [](support::FakeInstrument& i) { i.lights = lights({30, 30, 30, 30, 30}); }, true, {},
               {"Apply To All", "Light0", "Light1", "Light2", "Light3", "Light4"}, 30,
               {R"(setInfraRedPWM {"lights":[{"lightNum":0,"dutyCycle":30},{"lightNum":1,"dutyCycle":30},)"
                R"({"lightNum":2,"dutyCycle":30},{"lightNum":3,"dutyCycle":30},{"lightNum":4,"dutyCycle":30}]})"},
               "successful", true},
        PwmRow{"twoLightModelOnAFourLightInstrumentSendsLightsZeroAndOne", t8d,
               [](support::FakeInstrument& i) { i.lights = lights({700, 700, 900, 900}); }, false, {}, kTwo, 700,
               {R"(setInfraRedPWM {"lights":[{"lightNum":0,"dutyCycle":700},{"lightNum":1,"dutyCycle":700}]})"},
               "successful", true},
        PwmRow{"meanRoundsHalfAwayFromZero", t8d,
               [](support::FakeInstrument& i) { i.lights = lights({1000, 2001}); }, false, {}, kTwo, 1501,
               {R"(setInfraRedPWM {"lights":[{"lightNum":0,"dutyCycle":1501},{"lightNum":1,"dutyCycle":1501}]})"},
               "successful", true},
        PwmRow{"pwmAboveTheRangeStartsAt8000WhenTheLightsCannotBeRead",
               [](Attribute& a) {
                   a.model = QStringLiteral("T8D");
                   // When the lights cannot be read the brightness comes from this attribute, and
                   // 9000 is cut to the upper limit of 8000.
                   a.pwm = 9000;
               },
               [](support::FakeInstrument& i) { i.onRpc(QStringLiteral("getInfraRedPWM"), support::FakeResponse::drop()); },
               false, {}, kTwo, 8000,
               {R"(setInfraRedPWM {"lights":[{"lightNum":0,"dutyCycle":8000},{"lightNum":1,"dutyCycle":8000}]})"},
               "successful", true},
        PwmRow{"oneChosenLightShowsItsDutyCycleAndSendsOnlyIt", t8d,
               [](support::FakeInstrument& i) { i.lights = lights({100, 200}); }, false,
               [](PwmFixture&, SettingPwm& p) {
                   // Index 2 is Light1. Its own 200 replaces the mean of 150 in the brightness
                   // box, and Confirm then sends one entry, with lightNum 1.
                   PwmFixture::choose(p, 2);
                   EXPECT_EQ(p.brightness()->value(), 200);
                   PwmFixture::step(p.brightness()->stepper(), 4000);
               },
               kTwo, 4000, {R"(setInfraRedPWM {"lights":[{"lightNum":1,"dutyCycle":4000}]})"}, "successful", true},
        PwmRow{"boundsCrossedRefusedAlsoOutsideAdvancedMode",
               [](Attribute& a) {
                   // 6000 against 5000 is refused before anything is sent, lights included,
                   // although the adaptive options are not shown in this mode.
                   a.irAutoMin = 6000;
                   a.irAutoMax = 5000;
               },
               {}, false, {}, {"Apply To All", "Light0"}, 30, {},
               "Minimum adaptive PWM must not exceed maximum adaptive PWM", false},
        PwmRow{"changedAdaptiveKeysFollowTheLightsThenTheHolderReloads", t8d, {}, true,
               [](PwmFixture&, SettingPwm& p) {
                   // Two of the adaptive values are changed, and just those two keys are written.
                   // The order matters: lights first, then attributes, then the getAttribute by
                   // which the holder takes up the new values.
                   PwmFixture::tap(p.irAutoSwitch());
                   PwmFixture::step(p.maximum(), 6000);
               },
               kTwo, 30,
               {R"(setInfraRedPWM {"lights":[{"lightNum":0,"dutyCycle":30},{"lightNum":1,"dutyCycle":30}]})",
                R"(wySetAttributes {"irAuto":false,"irAutoMax":6000})", "getAttribute {}"},
               "successful", true},
        PwmRow{"refusedAttributesFailAfterTheLightsWentOut", t8d,
               [](support::FakeInstrument& i) {
                   // The lights have already been set when this refusal arrives, and no request
                   // puts them back. The panel stays open, and neither the reload nor the callback
                   // follows.
                   i.onRpc(QStringLiteral("wySetAttributes"), support::FakeInstrument::refusal("500", "busy"));
               },
               true, [](PwmFixture&, SettingPwm& p) { PwmFixture::tap(p.aeSwitch()); }, kTwo, 30,
               {R"(setInfraRedPWM {"lights":[{"lightNum":0,"dutyCycle":30},{"lightNum":1,"dutyCycle":30}]})",
                R"(wySetAttributes {"ae":false})"},
               "failed", false},
        PwmRow{"refusedLightsStopBeforeTheAttributes", t8d,
               [](support::FakeInstrument& i) {
                   // Refusing the first request ends the save, so the changed ae value is never
                   // sent.
                   i.onRpc(QStringLiteral("setInfraRedPWM"), support::FakeInstrument::refusal("500", "busy"));
               },
               true, [](PwmFixture&, SettingPwm& p) { PwmFixture::tap(p.aeSwitch()); }, kTwo, 30,
               {R"(setInfraRedPWM {"lights":[{"lightNum":0,"dutyCycle":30},{"lightNum":1,"dutyCycle":30}]})"},
               "failed", false},
        PwmRow{"lightsWithoutAReplyFail", t8d,
               [](support::FakeInstrument& i) { i.onRpc(QStringLiteral("setInfraRedPWM"), support::FakeResponse::drop()); },
               false, {}, kTwo, 30,
               {R"(setInfraRedPWM {"lights":[{"lightNum":0,"dutyCycle":30},{"lightNum":1,"dutyCycle":30}]})"},
               "failed", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PwmFixture, BeforeTheLightsAnswerTheModelAndTheDefaultsShow)
{
    // This request gets no answer, so the panel is opened directly; open() would wait in vain for
    // the read to end.
    instrument.onRpc(QStringLiteral("getInfraRedPWM"), support::FakeResponse::hang());
    services->config().switchAdvancedMode(true);
    auto* panel = opened<SettingPwm>(client::showSettingPwm(&window, holders.device, *services));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(entries(*panel), kFour) << "no attribute set: four lights";
    EXPECT_EQ(panel->lightBox()->currentIndex(), 0);
    // The starting value while nothing is known; once a reply comes, the mean of the lights takes
    // its place.
    EXPECT_EQ(panel->brightness()->value(), 2000);
    EXPECT_TRUE(panel->irAutoSwitch()->isChecked());
    EXPECT_TRUE(panel->aeSwitch()->isChecked());
    EXPECT_TRUE(panel->muteSwitch()->isChecked());
    EXPECT_EQ(panel->minimum()->value(), 200);
    EXPECT_EQ(panel->maximum()->value(), 5000);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Light"));
}

TEST_F(PwmFixture, TheAdaptiveOptionsFollowTheAdvancedMode)
{
    SettingPwm* panel = open(t8d, false);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->advancedOptions()->isVisible());
    // The mode is switched with the panel already open, so the panel has to follow the
    // configuration and not just read it once on opening.
    services->config().switchAdvancedMode(true);
    EXPECT_TRUE(support::waitUntil([&] { return panel->advancedOptions()->isVisible(); }));
    services->config().switchAdvancedMode(false);
    EXPECT_TRUE(support::waitUntil([&] { return !panel->advancedOptions()->isVisible(); }));
}

TEST_F(PwmFixture, WithoutACallbackASaveOnlyCloses)
{
    // The last argument passes an empty AfterSave, so the save has to finish, with its toast and
    // its close, without calling one.
    SettingPwm* panel = open(t8d, false, false);
    ASSERT_NE(panel, nullptr);
    confirm();
    ASSERT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("successful"); }));
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(callbacks, 0);
}

TEST_F(PwmFixture, ALateLightReplyAfterCancelChangesNothing)
{
    instrument.rpcDelayMs.insert(QStringLiteral("getInfraRedPWM"), 100);
    hold(t8d);
    instrument.clearRecords();
    // Opened directly, because open() waits for the reply and this test needs to cancel before it.
    auto* panel = opened<SettingPwm>(client::showSettingPwm(&window, holders.device, *services, afterSave()));
    ASSERT_NE(panel, nullptr);
    tap(popup->cancelButton());
    EXPECT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
    ASSERT_TRUE(settled(1));
    // Outlasts the 100 ms delay, so the checks below are made after the reply was due.
    support::spinFor(150);
    EXPECT_EQ(requests(), QStringList{"getInfraRedPWM {}"});
    // This line is logged when a reply is handled. Its absence shows that the reply was dropped
    // once the panel had gone, not merely that nothing visible changed.
    EXPECT_FALSE(logs.contains(QStringLiteral("getInfraRedPWM-response")));
    EXPECT_EQ(callbacks, 0);
}

}  // namespace
}  // namespace panelstest
