// The work-order editor page: what a save sends for a draft and the user's edits,
// the relation sheets, the attachment row and saves that overlap or outlive it.

#include "ui/pages/workorder/save_workorder_page.h"
#include "ui/pages/workorder/workorder_ref_selector_sheet.h"
#include "ui/pages/workorder/workorder_views.h"
#include "workorder_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using namespace client;
using namespace workorder_test;

// Plain C strings, because the parameter rows below hold the method as const char* and compare it
// with these.
const char* const kCreate = "QevWorkorder__createWorkorder";
const char* const kUpdate = "QevWorkorder__updateWorkorder";

// Opens the editor in a test window and counts its saved signals. The calls recorded by the fake
// cloud show what was sent, and the count shows whether the page reported success.
class Editor : public WorkorderFixture {
protected:
    // Without an id the page creates a work order, with one it edits that work order. The window
    // is the parent and owns the page, so a test may open a second page without deleting the
    // first.
    SaveWorkorderPage* open(std::optional<QString> id, std::optional<WorkorderSaveDraft> draft)
    {
        page = new SaveWorkorderPage(*services, std::move(id), std::move(draft), &window);
        page->resize(800, 650);
        page->show();
        // The page is also the context object, so the connection ends when the page is deleted.
        QObject::connect(page, &SaveWorkorderPage::saved, page, [this] { ++saves; });
        return page;
    }

    // Blocks until the save has ended, with its reply handled. A test that needs to look at a
    // running save keeps the task instead.
    void submit() { support::await(page->submit()); }

    // The recorded calls cover the whole test, not one page: a second create in the same test
    // makes the list two long.
    [[nodiscard]] QList<client::Json> calls(const char* method) const
    {
        return cloud.zivCalls(QString::fromLatin1(method));
    }

    // Has the same type and id as the alarm in kAlarmDraft.
    static WorkorderRefSelection alarmRef()
    {
        return WorkorderRefSelection{QStringLiteral("ALARM"), seeded('e', 1), QStringLiteral("Displacement over limit"),
                                     QStringLiteral("Critical · WY0101")};
    }

    // Wraps a selection the way a selector sheet returns it, as JSON text in a QVariant.
    static QVariant selected(const WorkorderRefSelection& selection)
    {
        return QVariant(json::dumpString(selection.toJson()));
    }

    // Points at the page opened last. After a test deletes it, the pointer must not be used until
    // open() has set it again.
    SaveWorkorderPage* page = nullptr;
    // Counts over all pages opened in one test.
    int saves = 0;
};

// One save as a table row. Two kinds of nothing are kept apart: an empty string means absent for
// the id and the draft, whereas a null title or description means the field is not touched.
struct EditRow {
    const char* name;
    const char* workorderId;  // "" for create
    const char* draft;        // the draft's JSON, "" none
    const char* title;        // nullptr: as the draft left it
    const char* description;
    const char* chosenType;   // picked in the type sheet, nullptr none
    bool removeFirstRef;
    const char* method;       // nullptr: nothing sent
    const char* sent;
    // Compared as a prefix, so a row can leave out the reason the server adds after "Failed: ".
    const char* toast;
    int saves;
};

class EditorEdits : public Editor, public testing::WithParamInterface<EditRow> {};

// Applies the edits of a row in a fixed order, title, description, type and then removal, saves
// once, and compares the request, the toast and the state of the page.
TEST_P(EditorEdits, SendsTheEditsOrSaysWhy)
{
    const EditRow& row = GetParam();
    std::optional<WorkorderSaveDraft> draft;
    // Looks at the first character: for an empty string it is the terminator, and the page then
    // opens without a draft.
    if (*row.draft)
        draft = WorkorderSaveDraft::fromJson(json::parse(QByteArray(row.draft)));
    open(*row.workorderId ? std::optional(QString::fromLatin1(row.workorderId)) : std::nullopt, draft);
    if (row.title)
        page->titleField()->setText(QString::fromUtf8(row.title));
    if (row.description)
        page->descriptionField()->setPlainText(QString::fromUtf8(row.description));
    if (row.chosenType) {
        // The answer has to be in place before choose() runs, since the sheet is answered as soon
        // as it is shown.
        dialogs.sheetAnswer = QVariant(QString::fromLatin1(row.chosenType));
        support::await(page->typeCell()->choose());
    }
    if (row.removeFirstRef) {
        // Stops the test if there is no button, because first() must not be called on an empty
        // list.
        ASSERT_FALSE(page->removeButtons().isEmpty());
        page->removeButtons().first()->click();
    }
    submit();
    // Checks both methods for every row. A create that also sent an update, or an edit that
    // created something, would fail here.
    for (const char* method : {kCreate, kUpdate}) {
        const auto sent = calls(method);
        if (row.method && QLatin1String(method) == QLatin1String(row.method)) {
            ASSERT_EQ(sent.size(), 1);
            // Compares the whole request as text, so a field sent needlessly, such as an unchanged
            // title in an update, fails as surely as a missing one.
            EXPECT_EQ(json::dumpString(sent.first()), QString::fromUtf8(row.sent));
        } else {
            EXPECT_TRUE(sent.isEmpty()) << method;
        }
    }
    EXPECT_TRUE(toastText().startsWith(QString::fromUtf8(row.toast))) << toastText().toStdString();
    EXPECT_EQ(saves, row.saves);
    // Holds for each outcome: after a success, a refusal or a save stopped by validation, the page
    // must accept the next save.
    EXPECT_FALSE(page->isSubmitting());
    EXPECT_TRUE(page->submitButton()->isEnabled());
}

// The title has a blank at each end and the expected requests do not, so these rows also cover the
// trimming of a title that nobody edited.
const char* const kAlarmDraft =
    R"({"title":" Check WY0101 ","description":"Displacement over limit","workorderType":"ALARM_PROCESSING",)"
    R"("refs":[{"entityType":"ALARM","id":"e0000000-0000-4000-8000-000000000001","title":"Displacement over limit"}]})";
// The starting point for the edit rows. An update is measured against it and carries just the
// fields that differ.
const char* const kEditDraft = R"({"title":"Check the deck instrument","description":"Look at it","workorderType":"GENERAL"})";
// A type of two blanks counts as GENERAL, so picking GENERAL for this draft is no change and
// nothing is sent.
const char* const kBlankTypeDraft = R"({"title":"Check the deck instrument","description":"Look at it","workorderType":"  "})";

// Text is trimmed before it is checked and compared: " Crack " is sent as "Crack", and "  Check
// the deck instrument " equals the draft, which gives "No changes detected". The id is trimmed as
// well, from " w0000001 " to "w0000001". In a create, refs is left out entirely once the last
// reference is removed.
INSTANTIATE_TEST_SUITE_P(
    Workorder, EditorEdits,
    testing::Values(
        EditRow{"create_without_draft", "", "", " Crack ", " On the crest ", nullptr, false, kCreate,
                R"({"data":{"workorderType":"GENERAL","title":"Crack","description":"On the crest"}})",
                "Work order created", 1},
        EditRow{"create_blank_title", "", "", "   ", "On the crest", nullptr, false, nullptr, "",
                "Enter a title and description", 0},
        EditRow{"create_blank_description", "", "", "Crack", " \n ", nullptr, false, nullptr, "",
                "Enter a title and description", 0},
        EditRow{"create_from_alarm_draft", "", kAlarmDraft, nullptr, nullptr, nullptr, false, kCreate,
                R"({"data":{"workorderType":"ALARM_PROCESSING","title":"Check WY0101","description":"Displacement over limit",)"
                R"("refs":[{"refRole":"RELATED","entityType":"ALARM","entityId":"e0000000-0000-4000-8000-000000000001"}]}})",
                "Work order created", 1},
        EditRow{"create_alarm_removed", "", kAlarmDraft, nullptr, nullptr, "GENERAL", true, kCreate,
                R"({"data":{"workorderType":"GENERAL","title":"Check WY0101","description":"Displacement over limit"}})",
                "Work order created", 1},
        EditRow{"edit_spaces_only", "w0000001", kEditDraft, "  Check the deck instrument ", nullptr, nullptr, false,
                nullptr, "", "No changes detected", 0},
        EditRow{"edit_blank_type_is_general", "w0000001", kBlankTypeDraft, nullptr, nullptr, "GENERAL", false, nullptr,
                "", "No changes detected", 0},
        EditRow{"edit_type_only", " w0000001 ", kEditDraft, nullptr, nullptr, "DEVICE_MAINTENANCE", false, kUpdate,
                R"({"id":"w0000001","data":{"workorderType":"DEVICE_MAINTENANCE"}})", "Saved successfully", 1},
        EditRow{"edit_description", "w0000001", kEditDraft, nullptr, " Look again ", nullptr, false, kUpdate,
                R"({"id":"w0000001","data":{"description":"Look again"}})", "Saved successfully", 1},
        EditRow{"edit_refused", "w0000099", kEditDraft, "Renamed", nullptr, nullptr, false, kUpdate,
                R"({"id":"w0000099","data":{"title":"Renamed"}})", "Failed: ", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the two modes. Creating offers relations and an attachment; editing shows the relations
// it was given, but no way to change them.
TEST_F(Editor, ModesShowTheirControls)
{
    open(std::nullopt, std::nullopt);
    EXPECT_EQ(page->submitButton()->text(), QStringLiteral("Create"));
    EXPECT_EQ(page->typeCell()->value(), QStringLiteral("GENERAL"));
    EXPECT_EQ(page->relationSummary()->text(), QStringLiteral("No relations"));
    ASSERT_TRUE(page->addRelationButton());
    ASSERT_TRUE(page->attachmentNote());
    EXPECT_EQ(page->attachmentNote()->text(), QStringLiteral("No attachment selected"));
    // Removes the first page, so that the second one is alone in the window.
    delete page;

    WorkorderSaveDraft draft = WorkorderSaveDraft::fromJson(json::parse(QByteArray(kAlarmDraft)));
    open(QStringLiteral("w0000001"), draft);
    EXPECT_EQ(page->submitButton()->text(), QStringLiteral("Save"));
    // The draft's title arrives with blanks around it and is shown without them, before any save.
    EXPECT_EQ(page->titleField()->text(), QStringLiteral("Check WY0101"));
    EXPECT_EQ(page->relationSummary()->text(), QStringLiteral("Related Entity (1)"));
    // In edit mode the add button, the attachment note and the remove buttons are all absent,
    // although the draft does hold one reference.
    EXPECT_FALSE(page->addRelationButton());
    EXPECT_FALSE(page->attachmentNote());
    EXPECT_TRUE(page->removeButtons().isEmpty());
}

TEST_F(Editor, TypeSheetChecksTheCurrentTypeAndIgnoresIt)
{
    open(std::nullopt, std::nullopt);
    // Counts the signal rather than comparing values, since picking the current type would leave
    // the value the same either way.
    int changes = 0;
    QObject::connect(page->typeCell(), &WorkorderTypeCell::changed, page, [&changes] { ++changes; });
    dialogs.sheetAnswer = QVariant(QStringLiteral("GENERAL"));
    support::await(page->typeCell()->choose());
    // An invalid QVariant stands for a sheet that was dismissed. Like picking the current type, it
    // must not raise the signal.
    dialogs.sheetAnswer = QVariant();
    support::await(page->typeCell()->choose());
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(dialogs.sheets.size(), 2);
    auto* sheet = qobject_cast<WorkorderCodeSheet*>(dialogs.sheets.first().sheet.data());
    ASSERT_TRUE(sheet);
    // The order matters too, as the lists are compared element by element.
    EXPECT_EQ(sheet->codes(), (QStringList{"GENERAL", "ALARM_PROCESSING", "DEVICE_MAINTENANCE", "INSTALLATION_DEBUGGING"}));
    dialogs.sheetAnswer = QVariant(QStringLiteral("ALARM_PROCESSING"));
    support::await(page->typeCell()->choose());
    EXPECT_EQ(changes, 1);
    // The form follows the cell without a further step, so a save after this would use the new
    // type.
    EXPECT_EQ(page->form().selectedType(), QStringLiteral("ALARM_PROCESSING"));
}

// POINT and ALARM ask for a project first, with the already related ids left out; the
// project step offers every project, a related one too.
TEST_F(Editor, AddRelationAsksTypeThenProjectThenEntity)
{
    const WorkorderRefSelection project{QStringLiteral("PROJECT"), kProject, QStringLiteral("North Bridge"), {}};
    WorkorderSaveDraft draft;
    // One reference of each of two types, which lets the checks below show that ids are excluded
    // by type and not all together.
    draft.refs = {alarmRef(), project};
    open(std::nullopt, draft);
    const WorkorderRefSelection other{QStringLiteral("ALARM"), seeded('e', 4), QStringLiteral("Displacement over limit"),
                                      QStringLiteral("Major")};
    // Answers for the type, the project and the alarm, in the order the sheets open.
    dialogs.sheetAnswers = {QVariant(QStringLiteral("ALARM")), selected(project), selected(other)};
    support::await(page->addRelatedRef());
    ASSERT_EQ(dialogs.sheets.size(), 3);
    EXPECT_TRUE(qobject_cast<WorkorderCodeSheet*>(dialogs.sheets[0].sheet.data()));
    auto* projects = qobject_cast<WorkorderRefSelectorSheet*>(dialogs.sheets[1].sheet.data());
    auto* alarms = qobject_cast<WorkorderRefSelectorSheet*>(dialogs.sheets[2].sheet.data());
    ASSERT_TRUE(projects && alarms);
    EXPECT_EQ(projects->scope().entityType, QStringLiteral("PROJECT"));
    EXPECT_EQ(projects->scope().projectId, std::nullopt);
    // The project is related already, but here it is just the place to look for an alarm, so
    // nothing is excluded.
    EXPECT_TRUE(projects->scope().excludedIds.isEmpty());
    EXPECT_EQ(alarms->scope().projectId, kProject);
    // Holds the alarm from the draft. The related project is not listed, because this sheet offers
    // alarms.
    EXPECT_EQ(alarms->scope().excludedIds, QSet<QString>{seeded('e', 1)});
    EXPECT_DOUBLE_EQ(dialogs.sheets[2].heightCap, 0.75);
    // The draft's two references plus the new alarm. The project passed through on the way is not
    // added a second time.
    ASSERT_EQ(page->form().refs().size(), 3);
    EXPECT_EQ(page->form().refs().last(), other);
    EXPECT_EQ(page->relationSummary()->text(), QStringLiteral("Related Entity (3)"));

    // The same entity again is not added; a project sheet dismissed ends the road.
    dialogs.sheetAnswers = {QVariant(QStringLiteral("PROJECT")), selected(project)};
    support::await(page->addRelatedRef());
    EXPECT_EQ(dialogs.sheets.size(), 5);
    // Now the project is the entity to add, so the related one is excluded. The queued answer
    // returns it all the same, which shows that the form itself turns down a duplicate: the count
    // stays at three.
    EXPECT_EQ(qobject_cast<WorkorderRefSelectorSheet*>(dialogs.sheets[4].sheet.data())->scope().excludedIds,
              QSet<QString>{kProject});
    EXPECT_EQ(page->form().refs().size(), 3);
    const qsizetype before = dialogs.sheets.size();
    // The type is answered and the project sheet dismissed. Two sheets open and the point sheet
    // does not follow.
    dialogs.sheetAnswers = {QVariant(QStringLiteral("POINT")), QVariant()};
    support::await(page->addRelatedRef());
    EXPECT_EQ(dialogs.sheets.size(), before + 2);
    // Dismissing the first sheet ends it there, one sheet later. Three in all since the count was
    // taken.
    dialogs.sheetAnswers = {QVariant()};
    support::await(page->addRelatedRef());
    EXPECT_EQ(dialogs.sheets.size(), before + 3);
    EXPECT_EQ(page->form().refs().size(), 3);
}

TEST_F(Editor, AttachmentRowReplacesClearsAndSends)
{
    // Removes its files when the test ends, so they are still there when the page reads the picked
    // file.
    QTemporaryDir dir;
    // Writes a real file and returns its path. The QFile closes as the lambda returns, so the
    // bytes are on disk before the page opens the file.
    const auto file = [&dir](const char* name, const QByteArray& bytes) {
        QFile out(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    open(std::nullopt, std::nullopt);
    dialogs.pickedAnswer = PickedFile{QStringLiteral("first.pdf"), file("first.pdf", "%PDF"), 4};
    support::await(page->pickAttachment());
    EXPECT_EQ(page->attachmentNote()->text(), QStringLiteral("first.pdf · 4 B"));
    // A second pick replaces the first. The size is shown in units of 1024 bytes: 1536 / 1024
    // gives 1.5 KB.
    dialogs.pickedAnswer = PickedFile{QStringLiteral("second.txt"), file("second.txt", QByteArray(1536, 'x')), 1536};
    support::await(page->pickAttachment());
    EXPECT_EQ(page->attachmentNote()->text(), QStringLiteral("second.txt · 1.5 KB"));
    EXPECT_FALSE(page->clearAttachmentButton()->isHidden());
    // A file of a refused type leaves the earlier attachment in place instead of clearing it.
    dialogs.pickedAnswer = PickedFile{QStringLiteral("refused.exe"), file("refused.exe", "MZ"), 2};
    support::await(page->pickAttachment());
    EXPECT_EQ(page->attachmentNote()->text(), QStringLiteral("second.txt · 1.5 KB"));

    page->titleField()->setText(QStringLiteral("T"));
    page->descriptionField()->setPlainText(QStringLiteral("D"));
    submit();
    ASSERT_EQ(calls(kCreate).size(), 1);
    EXPECT_EQ(calls(kCreate).first()["data"]["attachment"]["fileName"], "second.txt");
    // The request carries the content of the file, not just its name: 1536 bytes become 2048
    // Base64 characters.
    EXPECT_EQ(calls(kCreate).first()["data"]["attachment"]["contentBase64"],
              QByteArray(1536, 'x').toBase64().toStdString());

    // A fresh page, to show that a cleared attachment is not sent. The earlier create is still in
    // the record, hence the count of two below.
    open(std::nullopt, std::nullopt);
    dialogs.pickedAnswer = PickedFile{QStringLiteral("first.pdf"), file("first.pdf", "%PDF"), 4};
    support::await(page->pickAttachment());
    page->clearAttachmentButton()->click();
    EXPECT_EQ(page->attachmentNote()->text(), QStringLiteral("No attachment selected"));
    EXPECT_TRUE(page->clearAttachmentButton()->isHidden());
    page->titleField()->setText(QStringLiteral("T"));
    page->descriptionField()->setPlainText(QStringLiteral("D"));
    submit();
    ASSERT_EQ(calls(kCreate).size(), 2);
    // The key must be absent altogether, not present with an empty value.
    EXPECT_FALSE(calls(kCreate).last()["data"].contains("attachment"));
}

TEST_F(Editor, FailedCreateKeepsTheForm)
{
    open(std::nullopt, std::nullopt);
    // Queued for one request: the first save gets the refusal and the second goes through, with no
    // other setup between them.
    cloud.failNext("POST", QStringLiteral("/r/") + QString::fromLatin1(kCreate),
                   support::FakeCloud::zivRefusal(500, QStringLiteral("storage full")));
    page->titleField()->setText(QStringLiteral("T"));
    page->descriptionField()->setPlainText(QStringLiteral("D"));
    submit();
    EXPECT_EQ(toastText(), QStringLiteral("Failed to create work order: storage full"));
    EXPECT_EQ(shownToast(&window)->kind(), ToastKind::failure);
    EXPECT_TRUE(logs.contains(QStringLiteral("创建工单失败: ")));
    // The text must survive the failure, because the second submit() sends the form as it stands,
    // without typing anything again.
    EXPECT_EQ(page->titleField()->text(), QStringLiteral("T"));
    EXPECT_EQ(saves, 0);
    submit();
    EXPECT_EQ(saves, 1);
}

// One save at a time; a save that ends after the page closed shows and returns nothing.
TEST_F(Editor, SavesDoNotOverlapOrOutliveThePage)
{
    open(std::nullopt, std::nullopt);
    // The reply is held back until releaseHeld(), which keeps the save in progress for as long as
    // the test needs.
    cloud.failNext("POST", QStringLiteral("/r/") + QString::fromLatin1(kCreate),
                   support::FakeCloud::zivOk(client::Json::object()).held());
    page->titleField()->setText(QStringLiteral("T"));
    page->descriptionField()->setPlainText(QStringLiteral("D"));
    // Keeps the task instead of awaiting it. Awaiting would never come back here, since the reply
    // is released further down.
    QCoro::Task<> saving = page->submit();
    // Waits until the request has reached the fake cloud, so that the state checked next belongs
    // to a save under way.
    ASSERT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    EXPECT_TRUE(page->isSubmitting());
    EXPECT_FALSE(page->submitButton()->isEnabled());
    EXPECT_EQ(page->submitButton()->text(), QStringLiteral("Loading..."));
    submit();  // returns at once
    EXPECT_EQ(calls(kCreate).size(), 1);

    // The order is the point of the test: the page goes while its save is suspended, and the reply
    // arrives after that. The task lives in the test, so it can still be awaited to its end.
    delete page;
    cloud.http().releaseHeld();
    support::await(std::move(saving));
    EXPECT_EQ(calls(kCreate).size(), 1);
    // The reply was a success, yet no toast appears and the saved signal is not counted, because
    // the page they belong to is gone.
    EXPECT_EQ(toastText(), QString());
    EXPECT_EQ(saves, 0);
}

}  // namespace
