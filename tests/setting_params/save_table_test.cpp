// Confirm in the parameter panel: which keys one wySetAttributes carries, in which
// order, for what the user changed, or which input error stops the save.

#include "params_fixture.h"

#include <functional>
#include <optional>

namespace paramstest {
namespace {

using Attribute = client::WyDeviceAttribute;
using Edit = std::function<void(ParamsFixture&, client::SettingParams&)>;

// One save. given alters the base attribute before the panel opens, edit acts on the open panel,
// and either may be empty. A row sets sent or message and leaves the other null.
struct SaveRow {
    const char* name;
    std::function<void(Attribute&)> given;
    Edit edit;
    bool advanced;
    // The params sent, as JSON text in their order; or the message shown instead.
    const char* sent;
    // When set, the save must stop with this text as its toast, and sent is not read.
    const char* message;
};

// An empty target or band stands for an instrument that reports none, which differs from one that
// reports a number.
client::Thermostat thermostat(bool on, std::optional<double> target, std::optional<double> band)
{
    return client::Thermostat{on, target, band};
}

// ParamsFixture is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SaveTable : public ParamsFixture, public testing::WithParamInterface<SaveRow> {};

TEST_P(SaveTable, SendsTheChangedKeysOrStopsWithItsMessage)
{
    const SaveRow& row = GetParam();
    Attribute given = baseAttribute();
    // Calling an empty std::function throws, so rows that give {} are skipped here and at the edit
    // below.
    if (row.given)
        row.given(given);
    ASSERT_NE(open(given, row.advanced), nullptr);
    if (row.edit)
        row.edit(*this, *panel);
    confirm();

    // An input error is found before anything is sent: the toast appears, no write is counted, and
    // the panel stays open for the user to correct the value.
    if (row.message) {
        EXPECT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
        EXPECT_EQ(toast(), QString::fromUtf8(row.message));
        EXPECT_EQ(writes(), 0);
        EXPECT_TRUE(isOpen());
        return;
    }
    // An assertion, because first() below needs a recorded call.
    ASSERT_TRUE(support::waitUntil([&] { return writes() == 1; }));
    // The dump is compared as text, so key order and number form count too: 2.0 is not the same as
    // 2, and an extra key fails the row.
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("wySetAttributes")).first().params.dump(),
              std::string(row.sent));
    // A good save has three effects: the toast, the closed panel, and exactly one reload of the
    // attributes.
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("successful"); }));
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(support::waitUntil([&] { return reloads() == 1; }));
}

const Edit tapFilter = [](ParamsFixture&, client::SettingParams& p) { ParamsFixture::tap(p.filterSwitch()); };
// Brings up the environment tab before the edit, since the controls it works on lie there. The
// edit is captured by value because the returned function runs long after this call has ended.
Edit onEnvironment(std::function<void(client::SettingParams&)> then)
{
    return [then](ParamsFixture& f, client::SettingParams& p) {
        f.tab(client::SettingParams::environmentTab);
        then(p);
    };
}
// Only the pointer is captured, so text must outlive the test run, as the string literals in the
// table do. An empty text clears the field.
Edit targetTemp(const char* text)
{
    return onEnvironment([text](client::SettingParams& p) { ParamsFixture::type(p.targetTemp(), QString::fromUtf8(text)); });
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SaveTable,
    testing::Values(
        SaveRow{"nothingChangedStillWrites", {}, {}, false, "{}", nullptr},
        SaveRow{"filterNoneSwitchedOnSendsMeanAndBothWindows",
                [](Attribute& a) { a.filter = client::Filter{QStringLiteral("none"), client::Args{4, 9}}; }, tapFilter,
                false, R"({"filter":{"type":"mean","args":{"minor":4,"major":9}}})", nullptr},
        SaveRow{"filterSwitchedOff", {}, tapFilter, false, R"({"filter":{"type":"none","args":{"minor":6,"major":10}}})",
                nullptr},
        SaveRow{"smallAboveLargeRaisesLarge", [](Attribute& a) { a.filter.args = client::Args{6, 500}; },
                [](ParamsFixture&, client::SettingParams& p) { ParamsFixture::step(p.smallWindow(), 800); }, false,
                R"({"filter":{"type":"mean","args":{"minor":800,"major":800}}})", nullptr},
        SaveRow{"largeUnderSmallLowersSmall", {},
                [](ParamsFixture&, client::SettingParams& p) { ParamsFixture::step(p.largeWindow(), 3); }, false,
                R"({"filter":{"type":"mean","args":{"minor":3,"major":3}}})", nullptr},
        SaveRow{"everyKeyInItsOrder", {},
                [](ParamsFixture& f, client::SettingParams& p) {
                    // The edits run roughly back to front compared with the expected keys, so the
                    // order sent cannot come from the order in which the user made the changes.
                    f.tab(client::SettingParams::environmentTab);
                    // The base attribute has no thermostat, so switching it on creates one with
                    // enabled alone and no made-up target or band. Tapping twice, as the next row
                    // does, ends where it began and sends nothing.
                    ParamsFixture::tap(p.thermostatSwitch());
                    ParamsFixture::step(p.envInterval(), 60);
                    f.tab(client::SettingParams::visionSensorTab);
                    ParamsFixture::step(p.threshold(), 200);
                    f.tab(client::SettingParams::measurementTab);
                    ParamsFixture::tap(p.upDownSwitch());
                    ParamsFixture::tap(p.leftRightSwitch());
                    ParamsFixture::tap(p.filterSwitch());
                    // Typed as "2" but sent as 2.0, because the frequency is a floating-point
                    // value.
                    ParamsFixture::type(p.frequency()->input(), QStringLiteral("2"));
                    ParamsFixture::tap(p.samplingSwitch());
                },
                false,
                R"({"stableSample":true,"wyMaxSampleFreq":2.0,"filter":{"type":"none","args":{"minor":6,"major":10}},)"
                R"("sigmaXDirection":true,"sigmaYDirection":true,"wyBrightnessThr":200,"reportEnvStatusInterval":60,)"
                R"("thermostat":{"enabled":true}})",
                nullptr},
        SaveRow{"noThermostatLeftAloneSendsNone", {}, onEnvironment([](client::SettingParams& p) {
                    ParamsFixture::tap(p.thermostatSwitch());
                    ParamsFixture::tap(p.thermostatSwitch());
                }),
                false, "{}", nullptr},
        SaveRow{"thermostatAddedByATargetTemperature", {}, targetTemp("25.5"), false,
                R"({"thermostat":{"enabled":false,"targetTemp":25.5}})", nullptr},
        SaveRow{"thermostatSwitchedOffKeepsItsValues",
                [](Attribute& a) { a.thermostat = thermostat(true, 30.0, 0.5); },
                onEnvironment([](client::SettingParams& p) { ParamsFixture::tap(p.thermostatSwitch()); }), false,
                R"({"thermostat":{"enabled":false,"targetTemp":30.0,"hysteresis":0.5}})", nullptr},
        SaveRow{"hysteresisCarriedAsTheInstrumentHasIt",
                [](Attribute& a) { a.thermostat = thermostat(true, 20.0, 1.25); }, targetTemp("21"), false,
                R"({"thermostat":{"enabled":true,"targetTemp":21.0,"hysteresis":1.25}})", nullptr},
        SaveRow{"noHysteresisNoneInvented", [](Attribute& a) { a.thermostat = thermostat(true, 20.0, std::nullopt); },
                targetTemp("22"), false, R"({"thermostat":{"enabled":true,"targetTemp":22.0}})", nullptr},
        SaveRow{"targetTemperatureCleared", [](Attribute& a) { a.thermostat = thermostat(true, 20.0, 0.5); },
                targetTemp(""), false, R"({"thermostat":{"enabled":true,"hysteresis":0.5}})", nullptr},
        SaveRow{"lowestTargetTemperature", {}, targetTemp("-20"), false,
                R"({"thermostat":{"enabled":false,"targetTemp":-20.0}})", nullptr},
        SaveRow{"highestTargetTemperature", {}, targetTemp("65"), false,
                R"({"thermostat":{"enabled":false,"targetTemp":65.0}})", nullptr},
        SaveRow{"targetTemperatureNotANumber", {}, targetTemp("abc"), false, nullptr, "Please enter a valid number"},
        SaveRow{"targetTemperatureNan", {}, targetTemp("nan"), false, nullptr, "Please enter a valid number"},
        SaveRow{"targetTemperatureTooHigh", {}, targetTemp("65.1"), false, nullptr,
                "Target temperature must be between -20.0 and 65.0°C"},
        SaveRow{"targetTemperatureTooLow", {}, targetTemp("-20.1"), false, nullptr,
                "Target temperature must be between -20.0 and 65.0°C"},
        SaveRow{"instrumentsBandOutOfRange", [](Attribute& a) { a.thermostat = thermostat(false, std::nullopt, 30.0); },
                {}, false, nullptr, "Hysteresis band must be between 0.1 and 25.5°C"},
        SaveRow{"uploadSwitchedOffInAdvancedMode", {},
                [](ParamsFixture&, client::SettingParams& p) { ParamsFixture::tap(p.observeSwitch()); }, true,
                R"({"observeDisp":false})", nullptr},
        SaveRow{"uploadIntervalTyped", {},
                [](ParamsFixture&, client::SettingParams& p) { ParamsFixture::type(p.observeInterval(), QStringLiteral("30")); },
                true, R"({"observeDispInterval":30})", nullptr},
        SaveRow{"uploadOffWithAnEmptyIntervalNeedsNoInterval", {},
                [](ParamsFixture&, client::SettingParams& p) {
                    // The interval is emptied while the upload is still on, as the field is
                    // read-only once it is off. With the upload off the empty text is no error,
                    // and only observeDisp is sent; the row after this one leaves the upload on
                    // and gets the message.
                    ParamsFixture::type(p.observeInterval(), QString());
                    ParamsFixture::tap(p.observeSwitch());
                },
                true, R"({"observeDisp":false})", nullptr},
        SaveRow{"uploadOnWithAnEmptyInterval", {},
                [](ParamsFixture&, client::SettingParams& p) { ParamsFixture::type(p.observeInterval(), QString()); },
                true, nullptr, "Cloud displacement observation interval must be a non-negative integer"},
        SaveRow{"uploadKeysNeverSentOutsideAdvancedMode",
                [](Attribute& a) {
                    a.observeDisp = false;
                    // A negative interval from the instrument must not block the save when the
                    // panel has no upload block in which to correct it.
                    a.observeDispInterval = -1;
                },
                {}, false, "{}", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace paramstest
