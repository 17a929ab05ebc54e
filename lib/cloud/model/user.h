/*
 * Declares the user record and the two small structs nested in it, for a department and a role
 * entry. All three read from JSON, write back and give a text form. An unset optional means that
 * the key had no value, which is kept apart from an empty text or an empty list.
 */
#pragma once

// The platform user, with the organisation fields the maker's platform adds.

#include "cloud/model/authority.h"
#include "cloud/model/base_data.h"

#include <QList>

namespace cloud {

// fromJson fills this by position, so the members must not be reordered alone.
struct UserDepartment final {
    std::optional<QString> deptId;
    std::optional<QString> deptName;

    [[nodiscard]] static UserDepartment fromJson(const client::Json& map);
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// Same rule of order as UserDepartment; either field may be unset.
struct UserRoleInfo final {
    std::optional<QString> roleId;
    std::optional<QString> roleName;

    [[nodiscard]] static UserRoleInfo fromJson(const client::Json& map);
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct User final : AdditionalInfoBased<UserId> {
    std::optional<QString> userId;
    std::optional<QString> userName;
    std::optional<TenantId> tenantId;
    std::optional<QString> tenantIdValue;
    std::optional<QString> zivTenantId;
    std::optional<CustomerId> customerId;
    std::optional<QString> name;
    std::optional<QString> displayName;
    QString email;
    // Also the value that fromJson uses when the key is missing; change both together.
    Authority authority = Authority::CUSTOMER_USER;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> phone;
    std::optional<QString> mobile;
    std::optional<QString> avatar;
    std::optional<QString> deptId;
    std::optional<QString> deptName;
    std::optional<UserDepartment> department;
    std::optional<QString> customerTitle;
    // Plain texts, independent of roleInfos: neither list is built from the other.
    std::optional<QStringList> roles;
    std::optional<QList<UserRoleInfo>> roleInfos;
    std::optional<QStringList> permissions;

    [[nodiscard]] static User fromJson(const client::Json& map);
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace cloud
