/*
 * Converts the platform user, with its department and role entries, between JSON, structs and
 * text. User::fromJson reads the flat fields, passes nested objects to UserDepartment and
 * UserRoleInfo, and fills the shared record fields last; toJson starts from those shared fields
 * and mirrors the rest. Most user fields are optional and leave no key when unset, but email and
 * authority have defaults and are written in any case.
 */
#include "cloud/model/user.h"

#include "cloud/model/describe.h"

namespace cloud {

using client::Json;
namespace json = client::json;

UserDepartment UserDepartment::fromJson(const Json& map)
{
    json::expectObject(map, "department");
    // Filled by position, so the two reads must follow the order in which the struct declares its
    // members. Both are QString, and a swap would compile unnoticed.
    return {json::readOpt<QString>(map, "deptId"), json::readOpt<QString>(map, "deptName")};
}

Json UserDepartment::toJson() const
{
    // Starts as an object, so a department with neither field set gives {} and still passes the
    // object check in fromJson.
    Json out = Json::object();
    record::putWhenSet(out, "deptId", deptId);
    record::putWhenSet(out, "deptName", deptName);
    return out;
}

QString UserDepartment::toString() const
{
    return client::TextForm::braced(QStringLiteral("UserDepartment"))
        .add("deptId", describe(deptId))
        .add("deptName", describe(deptName))
        .text();
}

UserRoleInfo UserRoleInfo::fromJson(const Json& map)
{
    json::expectObject(map, "role info");
    // By position again: roleId first, then roleName, as declared.
    return {json::readOpt<QString>(map, "roleId"), json::readOpt<QString>(map, "roleName")};
}

Json UserRoleInfo::toJson() const
{
    Json out = Json::object();
    record::putWhenSet(out, "roleId", roleId);
    record::putWhenSet(out, "roleName", roleName);
    return out;
}

QString UserRoleInfo::toString() const
{
    return client::TextForm::braced(QStringLiteral("UserRoleInfo"))
        .add("roleId", describe(roleId))
        .add("roleName", describe(roleName))
        .text();
}

User User::fromJson(const Json& map)
{
    json::expectObject(map, "user");
    User u;
    u.userId = json::readOpt<QString>(map, "userId");
    u.userName = json::readOpt<QString>(map, "userName");
    // tenantId is a typed id, while tenantIdValue and zivTenantId are plain texts under keys of
    // their own. None of the three is derived from another or checked against it.
    u.tenantId = record::readIdOpt<TenantId>(map, "tenantId");
    u.tenantIdValue = json::readOpt<QString>(map, "tenantIdValue");
    u.zivTenantId = json::readOpt<QString>(map, "zivTenantId");
    u.customerId = record::readIdOpt<CustomerId>(map, "customerId");
    u.name = json::readOpt<QString>(map, "name");
    u.displayName = json::readOpt<QString>(map, "displayName");
    // Not optional in the struct: a missing email reads as an empty text, and toJson then writes
    // the key even though the input had none.
    u.email = json::readOr<QString>(map, "email", QString());
    // A user without an authority is taken as CUSTOMER_USER, the same default as in the struct.
    // After reading, this cannot be told apart from a user sent with that authority.
    u.authority = record::readEnumOpt(map, "authority", &authorityFromString).value_or(Authority::CUSTOMER_USER);
    u.firstName = json::readOpt<QString>(map, "firstName");
    u.lastName = json::readOpt<QString>(map, "lastName");
    u.phone = json::readOpt<QString>(map, "phone");
    u.mobile = json::readOpt<QString>(map, "mobile");
    u.avatar = json::readOpt<QString>(map, "avatar");
    u.deptId = json::readOpt<QString>(map, "deptId");
    u.deptName = json::readOpt<QString>(map, "deptName");
    // deptId and deptName above are separate keys of the user; they are neither filled from this
    // object nor compared with it.
    if (const auto department = json::readObjectOpt(map, "department"))
        u.department = UserDepartment::fromJson(*department);
    u.customerTitle = json::readOpt<QString>(map, "customerTitle");
    u.roles = record::readStringListOpt(map, "roles");
    // Unset and empty stay different: without the array roleInfos remains unset and toJson omits
    // the key, while [] gives a set, empty list that is written as [] again.
    if (const Json* infos = json::readArrayOpt(map, "roleInfos")) {
        QList<UserRoleInfo> list;
        // Elements keep their order. One that is not an object fails the whole user, since
        // UserRoleInfo::fromJson checks for an object and nothing here catches the error.
        for (const auto& info : *infos)
            list << UserRoleInfo::fromJson(info);
        u.roleInfos = list;
    }
    u.permissions = record::readStringListOpt(map, "permissions");
    record::readBase(map, u);
    return u;
}

Json User::toJson() const
{
    // The shared fields come first and the user's own keys are then put into the same object, so a
    // key used by both would take the later value.
    Json out = record::writeBase(*this);
    record::putWhenSet(out, "userId", userId);
    record::putWhenSet(out, "userName", userName);
    record::putWhenSet(out, "tenantId", tenantId);
    record::putWhenSet(out, "tenantIdValue", tenantIdValue);
    record::putWhenSet(out, "zivTenantId", zivTenantId);
    record::putWhenSet(out, "customerId", customerId);
    record::putWhenSet(out, "name", name);
    record::putWhenSet(out, "displayName", displayName);
    out["email"] = client::str(email);
    // The short name is what authorityFromString gets on reading, so the two must stay a matching
    // pair.
    out["authority"] = client::str(toShortString(authority));
    record::putWhenSet(out, "firstName", firstName);
    record::putWhenSet(out, "lastName", lastName);
    record::putWhenSet(out, "phone", phone);
    record::putWhenSet(out, "mobile", mobile);
    record::putWhenSet(out, "avatar", avatar);
    record::putWhenSet(out, "deptId", deptId);
    record::putWhenSet(out, "deptName", deptName);
    if (department)
        out["department"] = department->toJson();
    record::putWhenSet(out, "customerTitle", customerTitle);
    record::putWhenSet(out, "roles", roles);
    // The elements are structs that need their own toJson, so the list is built by hand. The test
    // keeps an unset list out of the JSON.
    if (roleInfos) {
        Json list = Json::array();
        for (const auto& info : *roleInfos)
            list.push_back(info.toJson());
        out["roleInfos"] = list;
    }
    record::putWhenSet(out, "permissions", permissions);
    return out;
}

QString User::toString() const
{
    // roleInfos is the one field that goes through client::listText instead of describe, with the
    // unset case spelled out as "null" by hand.
    return record::baseForm(QStringLiteral("User"), *this)
        .add("userId", describe(userId))
        .add("userName", describe(userName))
        .add("tenantId", describe(tenantId))
        .add("tenantIdValue", describe(tenantIdValue))
        .add("zivTenantId", describe(zivTenantId))
        .add("customerId", describe(customerId))
        .add("name", describe(name))
        .add("displayName", describe(displayName))
        .add("email", describe(email))
        .add("authority", describe(authority))
        .add("firstName", describe(firstName))
        .add("lastName", describe(lastName))
        .add("phone", describe(phone))
        .add("mobile", describe(mobile))
        .add("avatar", describe(avatar))
        .add("deptId", describe(deptId))
        .add("deptName", describe(deptName))
        .add("department", describe(department))
        .add("customerTitle", describe(customerTitle))
        .add("roles", describe(roles))
        .add("roleInfos", roleInfos ? client::listText(*roleInfos) : QStringLiteral("null"))
        .add("permissions", describe(permissions))
        .text();
}

}  // namespace cloud
