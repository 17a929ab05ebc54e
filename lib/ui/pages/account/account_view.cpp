#include "ui/pages/account/account_view.h"

#include "base/l10n/gen/app_l10n.h"

namespace client {
namespace {

QString nonEmptyOr(const std::optional<QString>& text, const QString& fallback)
{
    return text && !text->isEmpty() ? *text : fallback;
}

}  // namespace

AccountView AccountView::of(const std::optional<cloud::User>& user, const std::optional<cloud::AuthUser>& claims)
{
    AccountView view;
    QString name;
    if (user)
        name = user->displayName ? *user->displayName : user->userName.value_or(QString());
    view.initial = name.isEmpty() ? QStringLiteral("?") : name.left(name.at(0).isHighSurrogate() ? 2 : 1).toUpper();

    const QString claimedEmail = claims ? nonEmptyOr(claims->email, kNoValue) : kNoValue;
    view.headline = user && !user->email.isEmpty() ? user->email : claimedEmail;
    const QString claimedSub = claims && !claims->sub.isEmpty() ? claims->sub : kNoValue;
    view.userName = user ? nonEmptyOr(user->userName, claimedSub) : claimedSub;
    view.organization = user ? nonEmptyOr(user->deptName, kNoValue) : kNoValue;
    if (user && user->roles)
        view.roles = *user->roles;
    view.vendor = user && user->deptId == QStringLiteral("vendor");
    return view;
}

bool isAdminRole(const QString& role)
{
    return role.toLower().contains(QLatin1String("admin"));
}

std::optional<QString> passwordFormProblem(const QString& current, const QString& next, const QString& confirm,
                                           const l10n::AppL10n& table)
{
    if (current.isEmpty() || next.isEmpty() || confirm.isEmpty())
        return table.accountFillAllPasswords();
    if (next != confirm)
        return table.accountPasswordsDiffer();
    if (next == current)
        return table.accountPasswordUnchanged();
    return std::nullopt;
}

}  // namespace client
