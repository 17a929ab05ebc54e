#pragma once

// What the account screen shows of the loaded user, with the access token's claims
// standing in while the user is missing, and the password form's checks. Widget-free.

#include "cloud/model/auth_user.h"
#include "cloud/model/user.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace l10n {
class AppL10n;
}

namespace client {

inline const QString kNoValue = QStringLiteral("—");

struct AccountView {
    QString initial;       // "?" for an empty name
    QString headline;      // e-mail, the claims' e-mail, or "—"
    QString userName;      // the user's name, the claims' subject, or "—"
    QString organization;  // the department's name or "—"
    QStringList roles;     // none: the row shows "—"
    // Decides only whether the local switches show; the platform decides every action.
    bool vendor = false;

    bool operator==(const AccountView&) const = default;

    [[nodiscard]] static AccountView of(const std::optional<cloud::User>& user,
                                        const std::optional<cloud::AuthUser>& claims);
};

// A role tag is drawn in the warning colour when this holds.
[[nodiscard]] bool isAdminRole(const QString& role);

// The first check the three fields (as typed) fail, as its toast; none when they pass.
[[nodiscard]] std::optional<QString> passwordFormProblem(const QString& current, const QString& next,
                                                         const QString& confirm, const l10n::AppL10n& table);

}  // namespace client
