// What the account screen shows of a user and its token's claims, and the password
// form's checks in their order.

#include "base/l10n/gen/app_l10n.h"
#include "ui/pages/account/account_view.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using client::AccountView;

// One case of turning a user and claims into the shown values. `setUp` gets both optionals by
// reference, so a row can change one field, clear it, or remove the whole user or claims.
struct ViewRow {
    const char* name;
    std::function<void(std::optional<cloud::User>&, std::optional<cloud::AuthUser>&)> setUp;
    AccountView shown;
};

void PrintTo(const ViewRow& row, std::ostream* os) { *os << row.name; }

// The full user each row starts from. A row changes only what it is about, and the other fields
// keep these values.
cloud::User user()
{
    cloud::User u;
    u.displayName = QStringLiteral("zoe");
    u.userName = QStringLiteral("zoe.w");
    u.email = QStringLiteral("zoe@example.com");
    u.deptId = QStringLiteral("vendor");
    u.deptName = QStringLiteral("Vendor Ltd");
    u.roles = QStringList{QStringLiteral("qev-vendor-admin"), QStringLiteral("viewer")};
    return u;
}

// The subject and e-mail differ from the user's own, so an expected value shows which source it
// came from.
cloud::AuthUser claims()
{
    cloud::AuthUser c;
    c.sub = QStringLiteral("sub@example.com");
    c.email = QStringLiteral("claimed@example.com");
    return c;
}

const QString kDash = client::kNoValue;

class UserToView : public testing::TestWithParam<ViewRow> {};

TEST_P(UserToView, ShowsTheseValues)
{
    std::optional<cloud::User> u = user();
    std::optional<cloud::AuthUser> c = claims();
    GetParam().setUp(u, c);
    // Compares the whole view, so a row also fails if a field it did not touch changes.
    EXPECT_EQ(AccountView::of(u, c), GetParam().shown);
}

// The expected values are initial, headline, name, department, roles and vendor flag. A display
// name that is set but empty still counts and gives "?", while an absent one gives way to the user
// name, so "zoe.w" yields "Z". The vendor flag needs exactly "vendor": a capital or a leading
// blank makes it false.
INSTANTIATE_TEST_SUITE_P(
    Users, UserToView,
    testing::Values(
        ViewRow{"loaded", [](auto&, auto&) {},
                {"Z", "zoe@example.com", "zoe.w", "Vendor Ltd", {"qev-vendor-admin", "viewer"}, true}},
        ViewRow{"empty display name wins over the user name",
                [](auto& u, auto&) { u->displayName = QString(); },
                {"?", "zoe@example.com", "zoe.w", "Vendor Ltd", {"qev-vendor-admin", "viewer"}, true}},
        ViewRow{"user name when no display name", [](auto& u, auto&) { u->displayName.reset(); },
                {"Z", "zoe@example.com", "zoe.w", "Vendor Ltd", {"qev-vendor-admin", "viewer"}, true}},
        ViewRow{"neither name",
                [](auto& u, auto&) {
                    // Without either name the initial is "?", although the name row falls back to
                    // the claims' subject: the subject never supplies the initial.
                    u->displayName.reset();
                    u->userName.reset();
                },
                {"?", "zoe@example.com", "sub@example.com", "Vendor Ltd", {"qev-vendor-admin", "viewer"}, true}},
        ViewRow{"a non-BMP first character is kept whole", [](auto& u, auto&) { u->displayName = QStringLiteral("𝒵oe"); },
                {"𝒵", "zoe@example.com", "zoe.w", "Vendor Ltd", {"qev-vendor-admin", "viewer"}, true}},
        ViewRow{"no e-mail: the claims' one", [](auto& u, auto&) { u->email = QString(); },
                {"Z", "claimed@example.com", "zoe.w", "Vendor Ltd", {"qev-vendor-admin", "viewer"}, true}},
        ViewRow{"no e-mail anywhere",
                [](auto& u, auto& c) {
                    // An empty e-mail on the user passes the choice to the claims, and with none
                    // there the headline becomes the dash.
                    u->email = QString();
                    c->email.reset();
                },
                {"Z", kDash, "zoe.w", "Vendor Ltd", {"qev-vendor-admin", "viewer"}, true}},
        ViewRow{"empty user name and department",
                [](auto& u, auto&) {
                    // Unlike the display name, an empty user name counts as missing and the
                    // claims' subject takes its place. An empty department name becomes the dash,
                    // and an empty role list looks the same as an absent one.
                    u->userName = QString();
                    u->deptName = QString();
                    u->roles = QStringList();
                },
                {"Z", "zoe@example.com", "sub@example.com", kDash, {}, true}},
        ViewRow{"vendor in capitals", [](auto& u, auto&) { u->deptId = QStringLiteral("Vendor"); },
                {"Z", "zoe@example.com", "zoe.w", "Vendor Ltd", {"qev-vendor-admin", "viewer"}, false}},
        ViewRow{"vendor with blanks", [](auto& u, auto&) { u->deptId = QStringLiteral(" vendor"); },
                {"Z", "zoe@example.com", "zoe.w", "Vendor Ltd", {"qev-vendor-admin", "viewer"}, false}},
        ViewRow{"no roles", [](auto& u, auto&) { u->roles.reset(); },
                {"Z", "zoe@example.com", "zoe.w", "Vendor Ltd", {}, true}},
        ViewRow{"not loaded yet: the claims", [](auto& u, auto&) { u.reset(); },
                {"?", "claimed@example.com", "sub@example.com", kDash, {}, false}},
        ViewRow{"nothing at all",
                [](auto& u, auto& c) {
                    // With neither source there is still a complete view: "?" as initial, three
                    // dashes, no roles and no vendor rights.
                    u.reset();
                    c.reset();
                },
                {"?", kDash, kDash, kDash, {}, false}}));

// The match is a substring without regard to case, so "sysadministrator" counts. The hyphen in
// "adm-in" breaks the word, so that does not.
TEST(RoleTag, AdminAnywhereInAnyCase)
{
    EXPECT_TRUE(client::isAdminRole(QStringLiteral("ZIV-ADMIN")));
    EXPECT_TRUE(client::isAdminRole(QStringLiteral("sysadministrator")));
    EXPECT_FALSE(client::isAdminRole(QStringLiteral("adm-in")));
}

// The three fields as typed and the message of the first check that fails.
struct FormRow {
    const char* current;
    const char* next;
    const char* confirm;
    const char* problem;  // empty: passes
};

void PrintTo(const FormRow& row, std::ostream* os) { *os << row.current << '|' << row.next << '|' << row.confirm; }

class PasswordForm : public testing::TestWithParam<FormRow> {};

TEST_P(PasswordForm, FirstFailingCheck)
{
    const auto problem = client::passwordFormProblem(QString::fromUtf8(GetParam().current),
                                                     QString::fromUtf8(GetParam().next),
                                                     QString::fromUtf8(GetParam().confirm), l10n::AppL10n::of());
    // A form without a problem gives no value, which value_or() turns into the empty string that
    // passing rows carry.
    EXPECT_EQ(problem.value_or(QString()), QString::fromUtf8(GetParam().problem));
}

// The order of checks shows in rows that break two rules: "new1" with an empty confirmation is
// also a mismatch, but the missing field is reported. "old " passes against "old" because the
// blank counts, and three blanks count as a filled field.
INSTANTIATE_TEST_SUITE_P(
    Fields, PasswordForm,
    testing::Values(FormRow{"", "new1", "new1", "Please fill in all password fields"},
                    FormRow{"old", "", "", "Please fill in all password fields"},
                    FormRow{"old", "new1", "", "Please fill in all password fields"},
                    FormRow{"old", "new1", "new2", "The new passwords do not match"},
                    FormRow{"same", "same", "same", "The new password cannot be the same as the old password"},
                    FormRow{"old", "old ", "old ", ""},  // nothing is trimmed
                    FormRow{"old", "   ", "   ", ""}, FormRow{"old", "new1", "new1", ""}));

}  // namespace
