// The work-order vocabulary, the editor's start values and its requests.

#include "base/l10n/app_l10n_lookup.h"
#include "cloud/model/alarm.h"
#include "model/workorder_draft.h"
#include "model/workorder_vocabulary.h"
#include "view_models/workorder/workorder_alarm_subtitle.h"
#include "view_models/workorder/workorder_editor_form.h"
#include "view_models/workorder/workorder_ref_loader.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace client;
using l10n::Language;

// Checks the work-order labels, codes and text formats, then how found entities become selections
// and how a draft becomes a create or update request. table() supplies the texts: it builds a
// language's table on first use and keeps it in a static map, so the returned reference stays
// valid for later tests. In the editor tests a draft sets the start values of a
// WorkorderEditorForm, and isEditMode() decides which request is asked for. Requests are compared
// as dumped JSON, so the order of members and the absence of unchanged ones are checked too.
const l10n::AppL10n& table(Language language)
{
    static std::map<Language, std::unique_ptr<l10n::AppL10n>> tables;
    auto& held = tables[language];
    if (!held)
        held = l10n::tableForLanguage(language);
    return *held;
}

struct LabelRow {
    const char* name;
    // The label functions share this signature, so one test can run all of them from a table.
    QString (*label)(const l10n::AppL10n&, const QString&);
    const char* code;
    const char* en;
    const char* zh;
};

class LabelTable : public testing::TestWithParam<LabelRow> {};

TEST_P(LabelTable, GivesTheLabelAndTheCodeOutsideTheTable)
{
    const LabelRow& row = GetParam();
    EXPECT_EQ(row.label(table(Language::en_US), QString::fromLatin1(row.code)), QString::fromUtf8(row.en));
    EXPECT_EQ(row.label(table(Language::zh_CN), QString::fromLatin1(row.code)), QString::fromUtf8(row.zh));
    // A code the vocabulary does not know must come back unchanged in each supported language, so
    // a new status from the platform stays readable.
    for (const Language language : l10n::kLanguages)
        EXPECT_EQ(row.label(table(language), QStringLiteral("SOMETHING_NEW")), QStringLiteral("SOMETHING_NEW"));
}

INSTANTIATE_TEST_SUITE_P(
    Workorder, LabelTable,
    testing::Values(LabelRow{"type", &workorderTypeLabel, "INSTALLATION_DEBUGGING", "Installation debugging", "安装调试"},
                    LabelRow{"status", &workorderStatusLabel, "WAIT_ACCEPTANCE", "Awaiting Acceptance", "待验收"},
                    LabelRow{"event", &workorderEventTypeLabel, "SET_STATUS", "Status Change", "状态变更"},
                    LabelRow{"event_update", &workorderEventTypeLabel, "UPDATE", "Edit Work Order", "编辑工单"},
                    LabelRow{"entity", &workorderEntityTypeLabel, "POINT", "Monitoring Point", "监测点"},
                    LabelRow{"role", &workorderRefRoleLabel, "RELATED", "Related Entity", "关联对象"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkorderVocabulary, OrdersThemesAndIcons)
{
    // These lists are compared by position: a changed order fails here even when the codes are the
    // same.
    EXPECT_EQ(workorderTypeCodes(), (QStringList{"GENERAL", "ALARM_PROCESSING", "DEVICE_MAINTENANCE",
                                                 "INSTALLATION_DEBUGGING"}));
    EXPECT_EQ(workorderStatusCodes(), (QStringList{"OPEN", "PROCESSING", "WAIT_ACCEPTANCE", "CLOSED"}));
    // USER is missing on purpose of the comparison: it has an icon below but cannot be chosen as a
    // related entity.
    EXPECT_EQ(workorderSelectableEntityTypes(), (QStringList{"PROJECT", "POINT", "ALARM", "DEVICE"}));
    EXPECT_EQ(workorderStatusTheme(QStringLiteral("OPEN")), WorkorderTagTheme::primary);
    EXPECT_EQ(workorderStatusTheme(QStringLiteral("PROCESSING")), WorkorderTagTheme::warning);
    EXPECT_EQ(workorderStatusTheme(QStringLiteral("WAIT_ACCEPTANCE")), WorkorderTagTheme::success);
    EXPECT_EQ(workorderStatusTheme(QStringLiteral("CLOSED")), WorkorderTagTheme::neutral);
    // An unknown status shares the neutral theme of CLOSED, and likewise the unknown entity type
    // "ASSET" gets the link icon.
    EXPECT_EQ(workorderStatusTheme(QStringLiteral("pending")), WorkorderTagTheme::neutral);
    EXPECT_EQ(workorderEntityIcon(QStringLiteral("USER")), WorkorderEntityIcon::user);
    EXPECT_EQ(workorderEntityIcon(QStringLiteral("PROJECT")), WorkorderEntityIcon::folder);
    EXPECT_EQ(workorderEntityIcon(QStringLiteral("ALARM")), WorkorderEntityIcon::alarm);
    EXPECT_EQ(workorderEntityIcon(QStringLiteral("ASSET")), WorkorderEntityIcon::link);
}

TEST(WorkorderVocabulary, FileSizes)
{
    // The unit is chosen from the exact byte count before rounding. 1048575 is one byte short of a
    // megabyte, so it stays in KB and rounds to "1024.0 KB", while 1048576 gives "1.0 MB". Bytes
    // are shown whole, larger units with one decimal: 1536 / 1024 = 1.5.
    const std::pair<qint64, const char*> rows[] = {
        {0, "0 B"},          {512, "512 B"},         {1023, "1023 B"},          {1024, "1.0 KB"},
        {1536, "1.5 KB"},    {1048575, "1024.0 KB"}, {1048576, "1.0 MB"},       {209715200, "200.0 MB"},
    };
    for (const auto& [bytes, text] : rows)
        EXPECT_EQ(formatWorkorderFileSize(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(WorkorderVocabulary, FirstNotBlank)
{
    // Missing, empty and blank entries are passed over, and the first real one is returned
    // trimmed. "later" shows that the search stops there.
    EXPECT_EQ(firstNotBlank({std::nullopt, QString(), QStringLiteral("  "), QStringLiteral(" Pier 3 "),
                             QStringLiteral("later")}),
              QStringLiteral("Pier 3"));
    EXPECT_EQ(firstNotBlank({std::nullopt, QStringLiteral("\t")}), std::nullopt);
    EXPECT_EQ(firstNotBlank({}), std::nullopt);
}

// One fixed pattern per language, the moment's own zone kept.
TEST(WorkorderVocabulary, DateTimeForm)
{
    // The zone is a fixed offset of 8 hours. The expected 09:05 holds on any machine only because
    // the moment is not converted to local time.
    const QDateTime moment(QDate(2026, 3, 7), QTime(9, 5), QTimeZone(8 * 3600));
    const std::pair<Language, const char*> rows[] = {
        {Language::en_US, "3/7/2026 09:05"},
        {Language::zh_CN, "2026/3/7 09:05"},
        {Language::zh_HK, "7/3/2026 09:05"},
        {Language::ru_RU, "07.03.2026 09:05"},
    };
    for (const auto& [language, text] : rows)
        EXPECT_EQ(formatWorkorderDateTime(table(language), moment), QString::fromLatin1(text));
}

TEST(WorkorderVocabulary, AlarmSubtitle)
{
    const auto& en = table(Language::en_US);
    cloud::AlarmInfo alarm;
    alarm.severity = cloud::AlarmSeverity::CRITICAL;
    alarm.originatorName = QStringLiteral("WY0101");
    // Label, display name and time are not set yet, so they are left out together with their
    // separators.
    EXPECT_EQ(workorderAlarmSubtitle(en, alarm), QStringLiteral("Critical · WY0101"));
    // The blank label is skipped and the trimmed display name is preferred to originatorName.
    alarm.originatorLabel = QStringLiteral("  ");
    alarm.originatorDisplayName = QStringLiteral(" Pier 3 ");
    // Made without a zone, hence in local time; going through milliseconds and back gives 09:05
    // wherever the test runs.
    const QDateTime created(QDate(2026, 3, 7), QTime(9, 5));
    alarm.createdTime = created.toMSecsSinceEpoch();
    EXPECT_EQ(workorderAlarmSubtitle(en, alarm), QStringLiteral("Critical · Pier 3 · 3/7/2026 09:05"));
    cloud::AlarmInfo bare;
    bare.severity = cloud::AlarmSeverity::MAJOR;
    bare.originatorName = QStringLiteral(" ");
    EXPECT_EQ(workorderAlarmSubtitle(en, bare), QStringLiteral("Major"));
}

TEST(WorkorderRefSelection, Builder)
{
    // A blank id makes no selection at all, even though a title is given.
    EXPECT_EQ(workorderRefSelectionFrom(QStringLiteral("   "), QStringLiteral("DEVICE"), QStringLiteral("WY1")),
              std::nullopt);
    // The id is trimmed first, then stands in for the blank title. The subtitle now equals the
    // title and is dropped, so "d-1" is not shown twice.
    const auto blankTitle = workorderRefSelectionFrom(QStringLiteral(" d-1 "), QStringLiteral("DEVICE"), QStringLiteral(" "),
                                                      QStringLiteral("d-1"));
    ASSERT_TRUE(blankTitle);
    EXPECT_EQ(blankTitle->id, QStringLiteral("d-1"));
    EXPECT_EQ(blankTitle->title, QStringLiteral("d-1"));
    EXPECT_EQ(blankTitle->subtitle, std::nullopt);  // equal to the title
    const auto full = workorderRefSelectionFrom(QStringLiteral("d-2"), QStringLiteral("DEVICE"), QStringLiteral("WY2"),
                                                QStringLiteral(" WY-Series "));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->title, QStringLiteral("WY2"));
    EXPECT_EQ(full->subtitle, QStringLiteral("WY-Series"));
}

// Fills the struct directly, without the trimming and fallbacks of workorderRefSelectionFrom, and
// leaves the subtitle unset.
WorkorderRefSelection ref(const char* type, const char* id, const char* title)
{
    return WorkorderRefSelection{QString::fromLatin1(type), QString::fromLatin1(id), QString::fromUtf8(title), {}};
}

TEST(WorkorderRefSelection, NormalizeSkipsExcludedAndRepeatedIdsAndSortsWithoutCase)
{
    const QList<std::optional<WorkorderRefSelection>> found{
        ref("PROJECT", "p3", "beta"), std::nullopt,          ref("PROJECT", "p1", "Alpha"),
        ref("PROJECT", "p2", "Zulu"), ref("PROJECT", "p3", "again"), ref("PROJECT", "p4", "alpha"),
        ref("PROJECT", "p0", "Alpha")};
    // The empty entry, the excluded p2 and the second p3 ("again") drop out. "Alpha", "alpha" and
    // "Alpha" are equal without case, so their ids decide: p0, p1, p4, then "beta" as p3.
    const QList<WorkorderRefSelection> sorted = normalizeWorkorderSelections(found, {QStringLiteral("p2")});
    QStringList ids;
    for (const auto& s : sorted)
        ids.append(s.id);
    EXPECT_EQ(ids, (QStringList{"p0", "p1", "p4", "p3"}));
    // With sorting off the found order stays, but repeats are still removed and the first p3 is
    // kept.
    const QList<WorkorderRefSelection> kept = normalizeWorkorderSelections(found, {}, false);
    ids.clear();
    for (const auto& s : kept)
        ids.append(s.id);
    EXPECT_EQ(ids, (QStringList{"p3", "p1", "p2", "p4", "p0"}));
}

TEST(WorkorderSaveDraft, TravelsAsJsonAndStartsTrimmed)
{
    WorkorderSaveDraft draft;
    draft.title = QStringLiteral(" Check ");
    draft.workorderType = QStringLiteral("  ");
    draft.refs.append(ref("ALARM", "e1", "Displacement"));
    draft.refs.last().subtitle = QStringLiteral("Critical");
    // The round trip is checked before normalizing: the blanks around the title and the blank type
    // must survive it.
    EXPECT_EQ(WorkorderSaveDraft::fromJson(draft.toJson()), draft);
    const WorkorderSaveDraft start = draft.normalized();
    EXPECT_EQ(start.title, QStringLiteral("Check"));
    EXPECT_EQ(start.workorderType, QStringLiteral("GENERAL"));
    // Members missing from the JSON are no error; after normalizing, the result equals a new
    // draft.
    EXPECT_EQ(WorkorderSaveDraft::fromJson(Json::object()).normalized(), WorkorderSaveDraft());
}

// ---- the editor's requests ---------------------------------------------------------

struct FormRow {
    const char* name;
    // nullopt means create. A blank id does too, as row blank_id_is_create shows.
    std::optional<const char*> workorderId;
    const char* draftType;
    const char* title;
    const char* description;
    const char* chosenType;  // nullptr: left as it started
    const char* sent;        // the request's JSON; "" when an edit sends nothing
};

class EditorForm : public testing::TestWithParam<FormRow> {};

TEST_P(EditorForm, SendsWhatTheFormHolds)
{
    const FormRow& row = GetParam();
    WorkorderSaveDraft draft;
    // The edit rows are measured against this title and description, so changing them here changes
    // what counts as an edit.
    draft.title = QStringLiteral("Check P3");
    draft.description = QStringLiteral("Crack on the crest");
    draft.workorderType = QString::fromLatin1(row.draftType);
    WorkorderEditorForm form(row.workorderId ? std::optional(QString::fromLatin1(*row.workorderId)) : std::nullopt,
                             draft);
    // Done after construction, so the form has already taken its start type from the draft and can
    // tell a change from it.
    if (row.chosenType)
        form.selectType(QString::fromLatin1(row.chosenType));
    const QString title = QString::fromLatin1(row.title);
    const QString description = QString::fromLatin1(row.description);
    if (!form.isEditMode()) {
        EXPECT_EQ(json::dump(form.createRequest(title, description).toJson()), QByteArray(row.sent));
        return;
    }
    // Gives no request when nothing differs from the start values; that is turned into an empty
    // byte array to match the row's "".
    const auto update = form.updateRequest(title, description);
    EXPECT_EQ(update ? json::dump(update->toJson()) : QByteArray(), QByteArray(row.sent));
}

// Values are trimmed before they are compared: "  Check P3 " equals the start title and sends
// nothing. A blank draft type starts as GENERAL, so choosing GENERAL is no change. An edit sends
// only what differs, so a new type travels without title and description, while a create sends all
// three.
INSTANTIATE_TEST_SUITE_P(
    Workorder, EditorForm,
    testing::Values(
        FormRow{"create_trimmed_no_refs_no_attachment", std::nullopt, "", " T ", " D ", nullptr,
                R"({"workorderType":"GENERAL","title":"T","description":"D"})"},
        FormRow{"create_chosen_type", std::nullopt, "GENERAL", "T", "D", "DEVICE_MAINTENANCE",
                R"({"workorderType":"DEVICE_MAINTENANCE","title":"T","description":"D"})"},
        FormRow{"blank_id_is_create", "  ", "GENERAL", "T", "D", nullptr,
                R"({"workorderType":"GENERAL","title":"T","description":"D"})"},
        FormRow{"edit_spaces_only_is_no_change", "w1", "GENERAL", "  Check P3 ", "Crack on the crest ", nullptr, ""},
        FormRow{"edit_blank_type_starts_general", "w1", "   ", "Check P3", "Crack on the crest", "GENERAL", ""},
        FormRow{"edit_type_only", "w1", "GENERAL", "Check P3", "Crack on the crest", "ALARM_PROCESSING",
                R"({"workorderType":"ALARM_PROCESSING"})"},
        FormRow{"edit_title_and_description", "w1", "GENERAL", " New ", "Other", nullptr,
                R"({"title":"New","description":"Other"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorFormRefs, RelatedOnceEachAsRelatedWithTheAttachment)
{
    WorkorderSaveDraft draft;
    draft.refs = {ref("ALARM", "e1", "Over limit"), ref("PROJECT", "p1", "North Bridge")};
    WorkorderEditorForm form(std::nullopt, draft);
    // Type and id together identify a reference. The same alarm under another title is refused,
    // while a device with the id "e1" is accepted.
    EXPECT_FALSE(form.addRef(ref("ALARM", "e1", "other title")));
    EXPECT_TRUE(form.addRef(ref("DEVICE", "e1", "same id, other type")));
    EXPECT_EQ(form.excludedIds(QStringLiteral("ALARM")), QSet<QString>{QStringLiteral("e1")});
    // The title plays no part in removal either, and the device with the same id stays, as the
    // refs below show.
    form.removeRef(ref("ALARM", "e1", ""));
    // Only the file name and the Base64 text reach the request below; the number between them does
    // not.
    form.setAttachment(WorkorderAttachmentDraft{QStringLiteral("a.pdf"), 2, QByteArray("aGk=")});
    EXPECT_EQ(json::dump(form.createRequest(QStringLiteral("T"), QStringLiteral("D")).toJson()),
              QByteArray(R"({"workorderType":"GENERAL","title":"T","description":"D",)"
                         R"("attachment":{"fileName":"a.pdf","contentBase64":"aGk="},)"
                         R"("refs":[{"refRole":"RELATED","entityType":"PROJECT","entityId":"p1"},)"
                         R"({"refRole":"RELATED","entityType":"DEVICE","entityId":"e1"}]})"));
    // The body written around the Base64 text is the same JSON, and that text is the
    // form's own bytes, not a copy.
    const auto request = form.createRequest(QStringLiteral("T"), QStringLiteral("D"));
    // The body wraps the request in a "data" member, so the joined pieces must equal the dump of
    // that wrapper, not of the request alone.
    Json arguments = Json::object();
    arguments["data"] = request.toJson();
    const QList<QByteArray> pieces = request.argumentsPieces();
    EXPECT_EQ(pieces.join(), json::dump(arguments));
    // Needed before reading the middle piece, which holds the Base64 text between the two parts of
    // JSON around it.
    ASSERT_EQ(pieces.size(), 3);
    // Compares addresses, not contents. constData() does not detach a shared QByteArray, so equal
    // pointers prove that a large attachment is not duplicated.
    EXPECT_EQ(pieces[1].constData(), request.attachment->contentBase64.constData());
}

}  // namespace
