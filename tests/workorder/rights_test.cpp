// Who may do what with a work order: user roles and the work order's people give the
// rights and the statuses the status dropdown offers.

#include "view_models/workorder/workorder_rights.h"

#include <gtest/gtest.h>

namespace {

using client::WorkorderRights;

// Checks which rights a user gets on a work order, which roles may delete it, and which statuses
// the dropdown lists. Each table row is turned into an optional user or a hand-built
// WorkorderRights, passed to the client functions, and compared field by field. The three lists
// here are the expected status sets: the creator and a collaborator get kEnds, an assignee and a
// manager role get kWork, and an administrator role or creator plus manager gets kAll. QStringList
// compares by position, so an expected list must keep the order of kAll.
const QStringList kAll{QStringLiteral("OPEN"), QStringLiteral("PROCESSING"), QStringLiteral("WAIT_ACCEPTANCE"),
                       QStringLiteral("CLOSED")};
const QStringList kEnds{QStringLiteral("OPEN"), QStringLiteral("CLOSED")};
const QStringList kWork{QStringLiteral("PROCESSING"), QStringLiteral("WAIT_ACCEPTANCE")};

cloud::WorkorderUserInfo person(const char* id)
{
    cloud::WorkorderUserInfo info;
    info.userId = QString::fromLatin1(id);
    return info;
}

// Created by "u-creator" (a creator record, unless `createdByOnly`), with "u-assignee"
// assigned and "u-collaborator" collaborating.
cloud::WorkorderView detail(bool createdByOnly = false, const char* creatorRecordId = "u-creator")
{
    cloud::WorkorderView view;
    view.workorder.id = QStringLiteral("wo-1");
    view.workorder.createdBy = QStringLiteral("u-creator");
    // Without a creator record only createdBy can identify the creator. With one, creatorRecordId
    // may differ from createdBy, which shows that the record wins.
    if (!createdByOnly)
        view.creator = person(creatorRecordId);
    // The blanks are deliberate: row assignee_trimmed signs in as "u-assignee" and must still
    // match this id.
    view.assignees = {person(" u-assignee ")};
    view.collaborators = {person("u-collaborator")};
    return view;
}

// Rows are filled by position, and the four bools stand side by side, so a swapped pair compiles
// and silently changes what is expected.
struct RightsRow {
    const char* name;
    // When false, no user is passed at all and userId and roles are ignored.
    bool loggedIn;
    // nullptr leaves the user's id untouched, while "" assigns an empty one.
    const char* userId;
    QStringList roles;
    cloud::WorkorderView order;
    bool canEdit, canManageAssignees, canManageCollaborators, canAct;
    QStringList allowed;
};

class Rights : public testing::TestWithParam<RightsRow> {};

TEST_P(Rights, FollowRolesAndPeople)
{
    const RightsRow& row = GetParam();
    std::optional<cloud::User> user;
    if (row.loggedIn) {
        user.emplace();
        if (row.userId)
            user->userId = QString::fromLatin1(row.userId);
        // A row with an empty list leaves roles as a new user has them, so an assigned but empty
        // list is not covered here.
        if (!row.roles.isEmpty())
            user->roles = row.roles;
    }
    const WorkorderRights rights = client::workorderRights(user, row.order);
    EXPECT_EQ(rights.canEdit, row.canEdit);
    EXPECT_EQ(rights.canManageAssignees, row.canManageAssignees);
    EXPECT_EQ(rights.canManageCollaborators, row.canManageCollaborators);
    EXPECT_EQ(rights.canAct, row.canAct);
    EXPECT_EQ(rights.allowedStatuses, row.allowed);
}

// Ids match after trimming, so " u-creator " is the creator. An empty id matches nobody, even when
// the creator record is empty too. Roles are trimmed and compared without case, and they count
// without any user id. The row names become part of the test names, so they must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Rights,
    testing::Values(
        RightsRow{"logged_out", false, nullptr, {}, detail(), false, false, false, false, {}},
        RightsRow{"no_id_no_roles", true, nullptr, {}, detail(), false, false, false, false, {}},
        RightsRow{"stranger", true, "u-other", {QStringLiteral("qev-viewer")}, detail(), false, false, false, false, {}},
        RightsRow{"creator", true, "u-creator", {}, detail(), true, false, true, true, kEnds},
        RightsRow{"creator_by_created_by", true, " u-creator ", {}, detail(true), true, false, true, true, kEnds},
        RightsRow{"creator_record_wins_over_created_by", true, "u-creator", {}, detail(false, "u-someone"), false,
                  false, false, false, {}},
        RightsRow{"empty_creator_record_makes_no_creator", true, "", {}, detail(false, ""), false, false, false, false,
                  {}},
        RightsRow{"collaborator", true, "u-collaborator", {}, detail(), true, false, false, true, kEnds},
        RightsRow{"assignee_trimmed", true, "u-assignee", {}, detail(), false, false, false, true, kWork},
        RightsRow{"manager", true, "u-other", {QStringLiteral("qev-region-admin")}, detail(), false, true, false, true,
                  kWork},
        RightsRow{"creator_and_manager", true, "u-creator", {QStringLiteral("qev-dealer-admin")}, detail(), true, true,
                  true, true, kAll},
        RightsRow{"admin", true, "u-other", {QStringLiteral("ziv-admin")}, detail(), true, true, true, true, kAll},
        RightsRow{"admin_role_with_blanks_and_capitals", true, "u-other", {QStringLiteral("  QEV-Platform-Admin ")},
                  detail(), true, true, true, true, kAll},
        RightsRow{"admin_role_without_id", true, nullptr, {QStringLiteral("qev-vendor-maintainer")}, detail(), true,
                  true, true, true, kAll},
        RightsRow{"manager_role_without_id", true, "", {QStringLiteral("QEV-CUSTOMER-ADMIN")}, detail(), false, true,
                  false, true, kWork}),
    [](const testing::TestParamInfo<RightsRow>& info) { return std::string(info.param.name); });

struct DeleteRow {
    const char* name;
    // Unlike in RightsRow, this is passed on as it is, so a user whose roles are missing is a case
    // of its own.
    std::optional<QStringList> roles;
    bool loggedIn;
    bool deletes;
};

class DeleteRight : public testing::TestWithParam<DeleteRow> {};

TEST_P(DeleteRight, BelongsToTheAdministratorRolesOnly)
{
    std::optional<cloud::User> user;
    if (GetParam().loggedIn) {
        user.emplace();
        user->roles = GetParam().roles;
    }
    EXPECT_EQ(client::hasWorkorderAdminRole(user), GetParam().deletes);
}

// A manager role such as "qev-region-admin" does not allow deleting, though it allows managing
// assignees. One matching entry anywhere in the list is enough: "x" before "
// Qev-Vendor-Maintainer" does no harm.
INSTANTIATE_TEST_SUITE_P(
    Table, DeleteRight,
    testing::Values(DeleteRow{"no_user", std::nullopt, false, false}, DeleteRow{"no_roles", std::nullopt, true, false},
                    DeleteRow{"manager_only", QStringList{QStringLiteral("qev-region-admin")}, true, false},
                    DeleteRow{"vendor_maintainer", QStringList{QStringLiteral("x"), QStringLiteral(" Qev-Vendor-Maintainer")}, true, true},
                    DeleteRow{"ziv_admin", QStringList{QStringLiteral("ziv-admin")}, true, true}),
    [](const testing::TestParamInfo<DeleteRow>& info) { return std::string(info.param.name); });

struct ChoiceRow {
    const char* name;
    const char* current;
    QStringList allowed;
    QStringList choices;
    bool offered;
};

class StatusChoices : public testing::TestWithParam<ChoiceRow> {};

TEST_P(StatusChoices, AreTheCurrentAndTheAllowedInFixedOrder)
{
    const ChoiceRow& row = GetParam();
    WorkorderRights rights;
    // Set by hand because without it nothing is offered, whatever the allowed statuses are.
    rights.canAct = true;
    rights.allowedStatuses = row.allowed;
    const QString current = QString::fromLatin1(row.current);
    EXPECT_EQ(client::workorderStatusChoices(current, row.allowed), row.choices);
    EXPECT_EQ(client::offersStatusChange(rights, current), row.offered);
}

// The current status is merged in at its fixed place: CLOSED with kWork gives PROCESSING,
// WAIT_ACCEPTANCE, CLOSED. A status outside the fixed order, such as "pending", goes first. If the
// current status is the only choice, there is nothing to change to and no change is offered.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusChoices,
    testing::Values(
        ChoiceRow{"creator_of_open", "OPEN", kEnds, kEnds, true},
        ChoiceRow{"assignee_of_closed", "CLOSED", kWork,
                  {QStringLiteral("PROCESSING"), QStringLiteral("WAIT_ACCEPTANCE"), QStringLiteral("CLOSED")}, true},
        ChoiceRow{"manager_of_processing", "PROCESSING", kWork, kWork, true},
        ChoiceRow{"only_the_current_allowed", "OPEN", {QStringLiteral("OPEN")}, {QStringLiteral("OPEN")}, false},
        ChoiceRow{"unknown_current_first", "pending", kEnds,
                  {QStringLiteral("pending"), QStringLiteral("OPEN"), QStringLiteral("CLOSED")}, true}),
    [](const testing::TestParamInfo<ChoiceRow>& info) { return std::string(info.param.name); });

// The table above runs as "Table/StatusChoices", so this plain test can use the same suite name
// without a clash of fixtures.
TEST(StatusChoices, NeedTheRightToAct)
{
    WorkorderRights rights;
    // All statuses are allowed but canAct keeps its initial value, so the refusal comes from that
    // flag alone.
    rights.allowedStatuses = kAll;
    EXPECT_FALSE(client::offersStatusChange(rights, QStringLiteral("OPEN")));
}

}  // namespace
