// The seconds inputs as the user types into them: the filter, the messages, and the
// mode switch that keeps each input's text and clears the messages.

#include "panel_fixture.h"

namespace {

using client::WyDeviceStatus;
using paneltest::PanelFixture;

// One row runs against both inputs, each starting from the text "10". The last three fields are
// the state expected after typing, and `name` becomes part of the test's name, so it must be
// unique and alphanumeric.
struct TypingCase {
    const char* name;
    bool clearFirst;  // select all and delete before typing
    const char* typed;
    const char* text;
    int cursor;
    const char* message;
};

class Typing : public PanelFixture, public testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, FiltersAndValidates)
{
    const TypingCase& c = GetParam();
    know("P4", WyDeviceStatus::idle);
    open();
    for (client::MeasureNumberInput* input : {panel->durationInput(), panel->intervalInput()}) {
        // The interval input is hidden in the starting mode, so the mode has to change before the
        // mouse and keys can reach it.
        if (input == panel->intervalInput())
            click(panel->roundRobinOption());
        QLineEdit* field = input->field();
        EXPECT_EQ(field->text(), "10");
        if (c.clearFirst) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
        }
        type(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(field->cursorPosition(), c.cursor);
        EXPECT_EQ(input->message(), QString::fromLatin1(c.message));
    }
}

// "4000" passes through 400, which is in range, and the last digit takes it over the limit, so the
// text becomes "3600" with the cursor behind it. "5" typed behind "10" gives "105", and "0030"
// keeps its four characters although its value is 30.
INSTANTIATE_TEST_SUITE_P(
    Table, Typing,
    testing::Values(TypingCase{"aboveTheMaximum", true, "4000", "3600", 4, ""},
                    TypingCase{"theMaximum", true, "3600", "3600", 4, ""},
                    TypingCase{"aLetterKeepsTheText", false, "a", "10", 2, ""},
                    TypingCase{"otherDigitsKeepTheText", false, "٣", "10", 2, ""},
                    TypingCase{"cleared", true, "", "", 0, "Enter a valid value"},
                    TypingCase{"zero", true, "0", "0", 1, "The value should be between 1 and 3600"},
                    TypingCase{"leadingZerosStay", true, "0030", "0030", 4, ""},
                    TypingCase{"appended", false, "5", "105", 3, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class MeasureInputs : public PanelFixture {};

TEST_F(MeasureInputs, ModeSwitchKeepsEachTextAndClearsMessages)
{
    know("P4", WyDeviceStatus::idle);
    open();
    QLineEdit* duration = panel->durationInput()->field();
    // Emptying the field raises a message on purpose, so that the way back to this mode has one to
    // clear.
    duration->selectAll();
    QTest::keyClick(duration, Qt::Key_Backspace);
    EXPECT_EQ(panel->durationInput()->message(), "Enter a valid value");

    click(panel->roundRobinOption());
    EXPECT_EQ(panel->measureMode(), "RoundRobin");
    EXPECT_FALSE(panel->durationInput()->isVisible());
    EXPECT_TRUE(panel->intervalInput()->isVisible());
    QLineEdit* interval = panel->intervalInput()->field();
    // With the old text selected, the first key replaces it; otherwise "30" would be added to
    // "10".
    interval->selectAll();
    QTest::keyClicks(interval, "30");

    click(panel->syncOption());
    EXPECT_EQ(panel->measureMode(), "Sync");
    // The emptied field stays empty: the switch neither restores the default nor checks the text
    // again.
    EXPECT_EQ(duration->text(), "");
    EXPECT_EQ(panel->durationInput()->message(), "");
    EXPECT_EQ(interval->text(), "30");
}

TEST_F(MeasureInputs, MessagesWaitForTheFirstEdit)
{
    know("P4", WyDeviceStatus::idle);
    open();
    // The hidden interval input is checked as well, since a message raised early there would show
    // at the first mode switch.
    EXPECT_EQ(panel->durationInput()->message(), "");
    EXPECT_EQ(panel->intervalInput()->message(), "");
}

}  // namespace
