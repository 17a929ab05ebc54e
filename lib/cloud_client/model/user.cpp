/*
 * Converts user records between JSON and typed fields and gives them a diagnostic text. User
 * handles its department and role infos through the nested types' own fromJson and toJson, while
 * the fields shared with other records go through record::readBase and record::writeBase. Most
 * fields can be unset, but email and authority have fallbacks and are written every time. A new
 * field has to be added to the reader, the writer and the text by hand, since nothing links the
 * three.
 */
#include "cloud_client/model/user.h"

#include "cloud_client/model/text_form.h"

namespace cloud {

using client::Json;
namespace json = client::json;

// The braced values are positional: deptId and deptName are both optional strings, so swapping
// them here or in the struct would still compile.
UserDepartment UserDepartment::fromJson(const Json& map)
{
    json::expectObject(map, "department");
    return {json::readOpt<QString>(map, "deptId"), json::readOpt<QString>(map, "deptName")};
}

Json UserDepartment::toJson() const
{
    Json out = Json::object();
    record::putWhenSet(out, "deptId", deptId);
    record::putWhenSet(out, "deptName", deptName);
    return out;
}

QString UserDepartment::toString() const
{
    return TextForm(QStringLiteral("UserDepartment")).add("deptId", deptId).add("deptName", deptName).str();
}

UserRoleInfo UserRoleInfo::fromJson(const Json& map)
{
    json::expectObject(map, "role info");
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
    return TextForm(QStringLiteral("UserRoleInfo")).add("roleId", roleId).add("roleName", roleName).str();
}

// Starts from a default User and fills it key by key, with the shared base fields last. The shape
// check comes first because the reads below expect an object.
User User::fromJson(const Json& map)
{
    json::expectObject(map, "user");
    User u;
    u.userId = json::readOpt<QString>(map, "userId");
    u.userName = json::readOpt<QString>(map, "userName");
    u.tenantId = record::readIdOpt<TenantId>(map, "tenantId");
    u.tenantIdValue = json::readOpt<QString>(map, "tenantIdValue");
    u.zivTenantId = json::readOpt<QString>(map, "zivTenantId");
    u.customerId = record::readIdOpt<CustomerId>(map, "customerId");
    u.name = json::readOpt<QString>(map, "name");
    u.displayName = json::readOpt<QString>(map, "displayName");
    // Email is not optional: without the key it becomes an empty string, which toJson() then
    // writes as well.
    u.email = json::readOr<QString>(map, "email", QString());
    // A user whose authority reads as nothing becomes CUSTOMER_USER, and toJson() writes that
    // value out, so a round trip can add a key the input lacked.
    u.authority = record::readEnumOpt(map, "authority", &authorityFromString).value_or(Authority::CUSTOMER_USER);
    u.firstName = json::readOpt<QString>(map, "firstName");
    u.lastName = json::readOpt<QString>(map, "lastName");
    u.phone = json::readOpt<QString>(map, "phone");
    u.mobile = json::readOpt<QString>(map, "mobile");
    u.avatar = json::readOpt<QString>(map, "avatar");
    u.deptId = json::readOpt<QString>(map, "deptId");
    u.deptName = json::readOpt<QString>(map, "deptName");
    if (const auto department = record::readObjectOpt(map, "department"))
        u.department = UserDepartment::fromJson(*department);
    u.customerTitle = json::readOpt<QString>(map, "customerTitle");
    u.roles = record::readStringListOpt(map, "roles");
    // Absent role infos leave the optional unset, while an empty array sets it to an empty list;
    // toJson() and toString() keep the two apart. Elements go into a local list first, so the
    // field is set only once they have all been read.
    if (const auto infos = json::readOpt<Json>(map, "roleInfos")) {
        json::expectArray(*infos, record::keyLabel("roleInfos"));
        QList<UserRoleInfo> list;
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
    // An empty list is still written, as [], so only an unset one drops the key.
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
    // describe() has no overload for a list of UserRoleInfo, so the infos become strings here. The
    // optional is rebuilt in the chain below so that unset reads null and empty reads [].
    QStringList infos;
    if (roleInfos) {
        for (const auto& info : *roleInfos)
            infos << info.toString();
    }
    return TextForm(QStringLiteral("User"))
        .add("id", id)
        .add("createdTime", createdTime)
        .add("additionalInfo", additionalInfo)
        .add("userId", userId)
        .add("userName", userName)
        .add("tenantId", tenantId)
        .add("tenantIdValue", tenantIdValue)
        .add("zivTenantId", zivTenantId)
        .add("customerId", customerId)
        .add("name", name)
        .add("displayName", displayName)
        .add("email", email)
        .add("authority", authority)
        .add("firstName", firstName)
        .add("lastName", lastName)
        .add("phone", phone)
        .add("mobile", mobile)
        .add("avatar", avatar)
        .add("deptId", deptId)
        .add("deptName", deptName)
        .add("department", department)
        .add("customerTitle", customerTitle)
        .add("roles", roles)
        .add("roleInfos", roleInfos ? std::optional<QStringList>(infos) : std::nullopt)
        .add("permissions", permissions)
        .str();
}

}  // namespace cloud
