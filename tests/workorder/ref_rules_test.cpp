// The rules of the detail's reference sections: what the pickers leave out, which
// references open, the project a point is opened in.

#include "base/l10n/gen/app_l10n.h"
#include "view_models/workorder/workorder_ref_rules.h"

#include <gtest/gtest.h>

namespace {

// The braces fill the reference by position: role, entity type, id.
cloud::WorkorderEntityRef ref(const char* role, const char* type, const char* id)
{
    return {QString::fromLatin1(role), QString::fromLatin1(type), QString::fromLatin1(id)};
}

// Only the id is set, which is enough for matching an alarm reference to its record.
cloud::AlarmInfo alarm(const char* id)
{
    cloud::AlarmInfo info;
    info.id = cloud::AlarmId(QString::fromLatin1(id));
    return info;
}

// The view shared by these tests. Its references mix usable ids with padded, blank and empty ones,
// and pair roles with types that do not belong in a given list, so each rule has something to
// leave out.
cloud::WorkorderView detail()
{
    cloud::WorkorderView view;
    view.workorder.id = QStringLiteral("wo-1");
    view.workorder.createdBy = QStringLiteral("u-made-by");
    view.refs = {ref("ASSIGNEE", "USER", " u-a "),     ref("ASSIGNEE", "USER", ""),
                 ref("COLLABORATOR", "USER", "u-c"),   ref("COLLABORATOR", "DEVICE", "d-x"),
                 ref("RELATED", "POINT", "p-1"),       ref("RELATED", "PROJECT", "  "),
                 ref("RELATED", "PROJECT", " pr-2 "),  ref("RELATED", "PROJECT", "pr-3"),
                 ref("RELATED", "USER", "u-r"),        ref("RELATED", "ALARM", "al-1"),
                 ref("RELATED", "ALARM", "al-gone"),   ref("ASSIGNEE", "DEVICE", "d-a")};
    // al-gone is referenced above but has no record here, which is what keeps it from opening.
    view.relatedAlarms = {alarm("al-1")};
    return view;
}

TEST(WorkorderRefRules, ExcludedIds)
{
    cloud::WorkorderView view = detail();
    // Role and type must both fit: the DEVICE assignee d-a is left out, the empty id is dropped,
    // and " u-a " comes back trimmed.
    EXPECT_EQ(client::workorderExcludedAssigneeIds(view), QStringList{QStringLiteral("u-a")});
    // The creator is offered as an assignee, never as a collaborator.
    EXPECT_EQ(client::workorderExcludedCollaboratorIds(view), (QStringList{QStringLiteral("u-c"), QStringLiteral("u-made-by")}));
    // The blank project id is skipped and the others keep the order of the references.
    EXPECT_EQ(client::workorderRelatedEntityIds(view, QStringLiteral("PROJECT")),
              (QStringList{QStringLiteral("pr-2"), QStringLiteral("pr-3")}));
    EXPECT_EQ(client::workorderRelatedEntityIds(view, QStringLiteral("POINT")), QStringList{QStringLiteral("p-1")});

    // Once the view has a creator record, its trimmed id replaces createdBy, so u-made-by is no
    // longer excluded.
    cloud::WorkorderUserInfo creator;
    creator.userId = QStringLiteral(" u-record ");
    view.creator = creator;
    EXPECT_EQ(client::workorderExcludedCollaboratorIds(view), (QStringList{QStringLiteral("u-c"), QStringLiteral("u-record")}));
    // A creator record with an empty id adds nobody; there is no fallback to createdBy while the
    // record is present.
    view.creator->userId = QString();
    EXPECT_EQ(client::workorderExcludedCollaboratorIds(view), QStringList{QStringLiteral("u-c")});
}

TEST(WorkorderRefRules, WhichReferencesOpen)
{
    const cloud::WorkorderView view = detail();
    struct Case {
        cloud::WorkorderEntityRef ref;
        bool opens;
    };
    // Only the RELATED role opens, and neither a user nor a blank id does. An alarm also needs its
    // record in the view, compared after trimming. d-1 and x are not among the view's references
    // and still open, so the reference itself decides.
    const Case cases[] = {
        {ref("RELATED", "POINT", "p-1"), true},      {ref("RELATED", "PROJECT", "pr-3"), true},
        {ref("RELATED", "DEVICE", "d-1"), true},     {ref("RELATED", "ASSET", "x"), true},
        {ref("RELATED", "ALARM", " al-1 "), true},   {ref("RELATED", "ALARM", "al-gone"), false},
        {ref("RELATED", "USER", "u-r"), false},      {ref("RELATED", "PROJECT", "  "), false},
        {ref("ASSIGNEE", "USER", "u-a"), false},     {ref("COLLABORATOR", "DEVICE", "d-x"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client::canOpenWorkorderRef(view, c.ref), c.opens) << c.ref.refRole.toStdString() << " "
                                                                    << c.ref.entityType.toStdString();
}

TEST(WorkorderRefRules, RelatedProjectAndTexts)
{
    // The first project with a usable id wins: the blank one is passed over and pr-2 is taken
    // before pr-3. A view without references gives nullopt.
    EXPECT_EQ(client::workorderRelatedProjectId(detail()), QStringLiteral("pr-2"));
    EXPECT_EQ(client::workorderRelatedProjectId(cloud::WorkorderView()), std::nullopt);
    const auto& t = l10n::AppL10n::of();
    EXPECT_EQ(client::workorderAddRefTitle(t, QStringLiteral("ASSIGNEE")), QStringLiteral("Add Assignee"));
    EXPECT_EQ(client::workorderAddRefTitle(t, QStringLiteral("COLLABORATOR")), QStringLiteral("Add Collaborator"));
    EXPECT_EQ(client::workorderAddRefTitle(t, QStringLiteral("RELATED")), QStringLiteral("Add Relation"));
    // The name is trimmed before it follows the type's label; in the next check a blank name gives
    // way to the id, u-9.
    EXPECT_EQ(client::workorderAddRefText(t, QStringLiteral("POINT"), QStringLiteral(" Deck "), QStringLiteral("p-1")),
              QStringLiteral("Monitoring Point: Deck"));
    EXPECT_EQ(client::workorderAddRefText(t, QStringLiteral("USER"), QStringLiteral(" "), QStringLiteral("u-9")),
              QStringLiteral("User: u-9"));

    // The lookups get no displays at all, so the subtitle must come from the reference's role and
    // type alone.
    const cloud::WorkorderView view = detail();
    const client::WorkorderRefDisplays none;
    const client::WorkorderDetailLookups lookups(view, none);
    EXPECT_EQ(client::workorderRefCellSubtitle(t, lookups, ref("RELATED", "POINT", "p-1")),
              QStringLiteral("Related Entity · Monitoring Point"));
}

}  // namespace
