#pragma once

// The claims of an access token, and the reply of a token refresh.

#include "base/json.h"
#include "cloud/model/authority.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {

struct AuthUser final {
    QString sub;
    QStringList scopes;
    std::optional<QString> userId;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> email;
    std::optional<bool> enabled;
    std::optional<QString> tenantId;
    std::optional<QString> customerId;
    std::optional<bool> isPublic;
    Authority authority = Authority::CUSTOMER_USER;
    client::Json additionalData = client::Json::object();  // every claim not named above

    [[nodiscard]] static AuthUser fromClaims(const client::Json& claims);
    // The email is left out.
    [[nodiscard]] QString toString() const;
};

struct LoginResponse final {
    QString token;
    std::optional<QString> refreshToken;

    // "scope", when present, must name an Authority.
    [[nodiscard]] static LoginResponse fromJson(const client::Json& body);
};

[[nodiscard]] client::Json refreshTokenRequest(const QString& refreshToken);  // {"refreshToken": …}

}  // namespace cloud
