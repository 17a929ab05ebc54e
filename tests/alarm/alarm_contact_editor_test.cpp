// The contact editor: its checks and the record it makes with the fake clock, then
// the sheet itself in a real overlay, driven through its fields and the severity
// dialog.

#include "base/async.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/toast.h"
#include "ui/pages/alarm/alarm_contact_editor.h"
#include "view_models/alarm/alarm_contact_form.h"

#include "base/l10n/gen/app_l10n.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using cloud::AlarmSeverity;
using client::AlarmContact;
using client::AlarmContactEditor;
using client::AlarmContactForm;
using client::Json;

// Microseconds. Divided by 1000 it is 1700000000123, the createdTime expected of a new contact,
// while all sixteen digits make up its id. The uneven last digits keep a mix-up of the two units
// from passing.
constexpr qint64 kNowUs = 1'700'000'000'123'456;

AlarmContact stored(const char* json)
{
    return AlarmContact::fromJson(Json::parse(json));
}

struct ConfirmRow {
    const char* name;
    const char* initial;  // the contact edited; nullptr: a new one
    const char* contactName;
    const char* phone;
    const char* email;
    // No flag says which kind a row expects. The text alone decides, since a refusal can never
    // equal a dumped record.
    const char* result;  // the record's toJson, or the refusal
};

class Confirm : public testing::TestWithParam<ConfirmRow> {};

// Runs the form without any widget, with the clock fixed first because a new contact takes both
// its id and its time from it.
TEST_P(Confirm, MakesTheRecordOrRefuses)
{
    support::FakeClock clock;
    clock.setNowUs(kNowUs);
    const auto& row = GetParam();
    const AlarmContactForm form(row.initial ? std::optional(stored(row.initial)) : std::nullopt);
    const auto result = form.confirm(QString::fromUtf8(row.contactName), QString::fromUtf8(row.phone),
                                     QString::fromUtf8(row.email), clock, l10n::AppL10n::of());
    // The result holds either a refusal text or the record. A row that got the wrong kind fails on
    // the comparison, which prints the text that came instead.
    if (const auto* refusal = std::get_if<QString>(&result))
        EXPECT_EQ(*refusal, QString::fromUtf8(row.result));
    else
        EXPECT_EQ(std::get<AlarmContact>(result).toJson().dump(), row.result);
}

// Records are compared as dumped text, so the order of the keys counts as well as the values.
// Fields are trimmed before they are checked: "   " is no name and "  " is no email, and " Ann "
// is stored as "Ann". On an edit " c1 " becomes "c1" and enabled stays false, but an id of blanks
// counts as missing and is made from the clock.
INSTANTIATE_TEST_SUITE_P(
    Editor, Confirm,
    testing::Values(
        ConfirmRow{"blankName", nullptr, "   ", "123", "a@x", "Enter contact name"},
        ConfirmRow{"blankPhoneAndEmail", nullptr, "Ann", "", "  ", "Enter at least a phone number or email"},
        ConfirmRow{"newWithPhoneOnly", nullptr, " Ann ", " 123 ", "",
                   R"({"createdTime":1700000000123,"name":"Ann","phone":"123","email":"","enabled":true,)"
                   R"("alarmSeverities":null,"id":"1700000000123456"})"},
        ConfirmRow{"newWithEmailOnly", nullptr, "Ann", "", "a@x",
                   R"({"createdTime":1700000000123,"name":"Ann","phone":"","email":"a@x","enabled":true,)"
                   R"("alarmSeverities":null,"id":"1700000000123456"})"},
        ConfirmRow{"editKeepsTrimmedIdTimeAndEnabled",
                   R"({"createdTime":5,"name":"Old","enabled":false,"id":" c1 ","alarmSeverities":["MAJOR"]})", "New",
                   "1", "",
                   R"({"createdTime":5,"name":"New","phone":"1","email":"","enabled":false,)"
                   R"("alarmSeverities":["MAJOR"],"id":"c1"})"},
        ConfirmRow{"editWithoutIdTimeOrEnabledTakesTheClock", R"({"name":"Old","id":"  "})", "Old", "", "e",
                   R"({"createdTime":1700000000123,"name":"Old","phone":"","email":"e","enabled":true,)"
                   R"("alarmSeverities":null,"id":"1700000000123456"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeverityChoice, ConfirmKeepsTheOfferedOrderAndDropsWhatIsNotOffered)
{
    // None of the three is in the offered order, and MINOR and INDETERMINATE are not offered at
    // all, so the form has to carry values that its dialog could not produce.
    AlarmContactForm form(stored(R"({"alarmSeverities":["MINOR","CRITICAL","INDETERMINATE"]})"));
    EXPECT_EQ(form.selectedSeverities().size(), 3) << "kept until the dialog is confirmed";
    // The text follows the stored order until a choice is confirmed, and INDETERMINATE is shown as
    // Info.
    EXPECT_EQ(form.severityText(l10n::AppL10n::of()), QStringLiteral("Minor/Critical/Info"));
    // Passed as Critical, Warning, Minor and kept as Warning, Critical: the result is put in the
    // offered order, whatever the order of the ticks, and Minor falls out.
    form.confirmSeverities({AlarmSeverity::CRITICAL, AlarmSeverity::WARNING, AlarmSeverity::MINOR});
    EXPECT_EQ(form.selectedSeverities(), QList<AlarmSeverity>({AlarmSeverity::WARNING, AlarmSeverity::CRITICAL}));
    form.confirmSeverities({});
    EXPECT_TRUE(form.selectedSeverities().isEmpty());
    // An empty choice gives an empty text; the placeholder "Please select" is put in by the sheet.
    EXPECT_EQ(form.severityText(l10n::AppL10n::of()), QString());
}

// The sheet in a real overlay over a window, as the pages open it.
class EditorSheet : public testing::Test {
protected:
    EditorSheet()
    {
        window.resize(800, 700);
        window.show();
        clock.setNowUs(kNowUs);
    }

    // Ends only when the sheet has closed. It writes to the fixture after it resumes, so each test
    // that opens a sheet waits for closed before it finishes.
    QCoro::Task<> open(std::optional<AlarmContact> initial)
    {
        result = co_await AlarmContactEditor::show(&window, clock, std::move(initial));
        closed = true;
    }

    // Gives null when no overlay is up and also while the severity dialog lies on top, so a usable
    // pointer after pickSeverities also shows that the dialog has gone.
    AlarmContactEditor* editor() const
    {
        const client::ModalOverlay* overlay = client::ModalOverlay::topmost(&window);
        return overlay ? qobject_cast<AlarmContactEditor*>(overlay->content()) : nullptr;
    }

    // Opens the severity dialog, ticks exactly `ticked` in that order, then presses `button`.
    void pickSeverities(const QStringList& ticked, const QString& button)
    {
        QTest::mouseClick(editor()->severityButton(), Qt::LeftButton);
        // The dialog has to be up before the topmost overlay is looked for, or the editor's own
        // overlay would be found.
        support::processEvents();
        client::ModalOverlay* overlay = client::ModalOverlay::topmost(&window);
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(overlay && qobject_cast<client::SeverityPicker*>(overlay->content()));
        const auto boxes = overlay->content()->findChildren<QCheckBox*>();
        ASSERT_EQ(boxes.size(), 3);
        // The dialog may open with the contact's own severities ticked. Clearing them first makes
        // each click below a tick and never an untick.
        for (QCheckBox* box : boxes)
            box->setChecked(false);
        for (const QString& label : ticked) {
            for (QCheckBox* box : boxes) {
                // A check box reacts only to clicks on its indicator and label, so the click goes
                // near the left edge; the middle of a wide box could miss both.
                if (box->text() == label)
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            }
        }
        for (QPushButton* push : overlay->content()->findChildren<QPushButton*>()) {
            if (push->text() == button)
                QTest::mouseClick(push, Qt::LeftButton);
        }
        // Lets the dialog close and its answer reach the sheet before the caller reads the
        // severity button.
        support::processEvents();
    }

    QString toastText() const
    {
        const client::Toast* toast = client::shownToast(&window);
        return toast ? toast->text() : QString();
    }

    QWidget window;
    support::FakeClock clock;
    std::optional<AlarmContact> result;
    // Needed beside result, which is empty both while the sheet is open and after it closed
    // without a contact.
    bool closed = false;
};

TEST_F(EditorSheet, ANewContactThroughTheFormAndTheSeverityDialog)
{
    // The coroutine is started and not awaited, because the test itself has to supply the clicks
    // that let it end.
    client::launch(open(std::nullopt), QStringLiteral("test"));
    support::processEvents();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), QStringLiteral("Add Alarm Contact"));
    EXPECT_EQ(editor()->confirmButton()->text(), QStringLiteral("Confirm"));
    EXPECT_EQ(editor()->severityButton()->text(), QStringLiteral("Please select"));

    // Ticked as Critical then Warning, yet shown as Warning/Critical.
    pickSeverities({QStringLiteral("Critical"), QStringLiteral("Warning")}, QStringLiteral("Confirm"));
    EXPECT_EQ(editor()->severityButton()->text(), QStringLiteral("Warning/Critical"));

    // All fields are still blank here, so this also shows that the name is checked before the
    // phone and email.
    QTest::mouseClick(editor()->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("Enter contact name"));
    QTest::keyClicks(editor()->nameField(), QStringLiteral(" Ann "));
    QTest::mouseClick(editor()->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("Enter at least a phone number or email"));
    // Both refusals left the sheet open with what had been typed, so the next step only has to add
    // the email.
    EXPECT_FALSE(closed);

    QTest::keyClicks(editor()->emailField(), QStringLiteral("ann@example.com"));
    QTest::mouseClick(editor()->confirmButton(), Qt::LeftButton);
    // The click only starts the closing; result is set when the waiting coroutine resumes.
    ASSERT_TRUE(support::waitUntil([this] { return closed; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->toJson().dump(),
              R"({"createdTime":1700000000123,"name":"Ann","phone":"","email":"ann@example.com","enabled":true,)"
              R"("alarmSeverities":["WARNING","CRITICAL"],"id":"1700000000123456"})");
}

TEST_F(EditorSheet, CancellingTheSeverityDialogKeepsWhatTheContactHad)
{
    client::launch(open(stored(R"({"name":"Ann","phone":"1","alarmSeverities":["MINOR"],"id":"c1"})")),
                   QStringLiteral("test"));
    support::processEvents();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), QStringLiteral("Edit Alarm Contact"));
    EXPECT_EQ(editor()->confirmButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(editor()->nameField()->text(), QStringLiteral("Ann"));
    // Cancelled with Minor cleared and Major asked for, so a leak of the dialog's state into the
    // form would change the button's text.
    pickSeverities({QStringLiteral("Major")}, QStringLiteral("Cancel"));
    EXPECT_EQ(editor()->severityButton()->text(), QStringLiteral("Minor"));
    QTest::mouseClick(editor()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([this] { return closed; }));
    ASSERT_TRUE(result);
    // Minor is not among the offered severities and would be lost by a confirm in the dialog.
    // Saving without one has to keep it.
    EXPECT_EQ(result->alarmSeverities, QList<AlarmSeverity>({AlarmSeverity::MINOR}));
    // The stored id wins over the clock, which would have given 1700000000123456.
    EXPECT_EQ(result->id, QStringLiteral("c1"));
}

TEST_F(EditorSheet, TheCloseIconGivesNothing)
{
    client::launch(open(std::nullopt), QStringLiteral("test"));
    support::processEvents();
    ASSERT_TRUE(editor());
    // A name and a phone number would pass the checks, so the empty result comes from the close
    // icon and not from a refusal.
    QTest::keyClicks(editor()->nameField(), QStringLiteral("Ann"));
    QTest::keyClicks(editor()->phoneField(), QStringLiteral("1"));
    QTest::mouseClick(editor()->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([this] { return closed; }));
    EXPECT_FALSE(result);
}

}  // namespace
