/*
 * Builds a user from token claims and reads the reply to a token refresh. Claims are read
 * leniently: a missing or oddly typed claim leaves a field unset or is turned into text. The
 * refresh reply goes through the strict readers instead. In fromClaims the order matters, since
 * the subject falls back on fields read before it and the authority depends on scopes that are
 * already split.
 */
#include "cloud/model/auth_user.h"

#include "base/text_form.h"

#include <algorithm>
#include <iterator>

namespace cloud {

using client::Json;
namespace json = client::json;

namespace {

// Claims with a field of their own. A claim newly read in fromClaims must be added here too, or it
// will also be copied into additionalData.
const char* const kNamedClaims[] = {"sub",      "scope",    "userId",     "firstName", "lastName", "email",
                                    "enabled",  "tenantId", "customerId", "isPublic",  "authority"};

// A claim as text, not trimmed; absent or null gives none.
std::optional<QString> claimText(const Json& claims, const char* key)
{
    const auto it = claims.find(key);
    if (it == claims.end() || it->is_null())
        return std::nullopt;
    // Other JSON types are kept as their JSON text, so the number 42 becomes "42".
    return it->is_string() ? client::qs(it->get<std::string>()) : json::dumpString(*it);
}

// Accepts only a JSON boolean; the text "true" gives none.
std::optional<bool> claimBool(const Json& claims, const char* key)
{
    const auto it = claims.find(key);
    return it != claims.end() && it->is_boolean() ? std::optional<bool>(it->get<bool>()) : std::nullopt;
}

// Turns the parser's exception into none, so that ordinary scopes which name no authority can be
// tested without ending the read.
std::optional<Authority> namedAuthority(const QString& text)
{
    try {
        return authorityFromString(text);
    } catch (const client::JsonError&) {
        return std::nullopt;
    }
}

}  // namespace

AuthUser AuthUser::fromClaims(const Json& claims)
{
    json::expectObject(claims, "claims");
    AuthUser u;
    u.userId = claimText(claims, "userId");
    u.firstName = claimText(claims, "firstName");
    u.lastName = claimText(claims, "lastName");
    u.email = claimText(claims, "email");
    u.enabled = claimBool(claims, "enabled");
    u.tenantId = claimText(claims, "tenantId");
    u.customerId = claimText(claims, "customerId");
    u.isPublic = claimBool(claims, "isPublic");

    u.sub = claimText(claims, "sub").value_or(QString()).trimmed();
    // The subject falls back to userId unless that is blank, then to email, and stays empty if
    // neither helps. Only the sub claim is trimmed; a fallback is taken with its spaces.
    if (u.sub.isEmpty()) {
        if (u.userId && !u.userId->trimmed().isEmpty())
            u.sub = *u.userId;
        else
            u.sub = u.email.value_or(QString());
    }

    // Repeated spaces yield no empty scopes. A scope claim that is not text leaves the list empty.
    if (const auto scope = claims.find("scope"); scope != claims.end() && scope->is_string())
        u.scopes = client::qs(scope->get<std::string>()).split(QLatin1Char(' '), Qt::SkipEmptyParts);

    // An unknown authority name becomes CUSTOMER_USER, the same value the field has when the claim
    // is absent.
    if (const auto text = claimText(claims, "authority"); text && !text->isEmpty())
        u.authority = namedAuthority(*text).value_or(Authority::CUSTOMER_USER);
    // Runs after the authority claim because a scope overrides it, and the first matching scope
    // wins. With authority "TENANT_ADMIN" and scope "read SYS_ADMIN", the result is SYS_ADMIN.
    for (const auto& scope : u.scopes) {
        if (const auto named = namedAuthority(scope)) {
            u.authority = *named;
            break;
        }
    }

    for (auto it = claims.begin(); it != claims.end(); ++it) {
        // it.key() is a std::string, so the search compares the characters and not the pointers.
        if (std::find(std::begin(kNamedClaims), std::end(kNamedClaims), it.key()) == std::end(kNamedClaims))
            u.additionalData[it.key()] = it.value();
    }
    return u;
}

QString AuthUser::toString() const
{
    return client::TextForm::braced(QStringLiteral("AuthUser"))
        .add("sub", sub)
        .add("scopes", client::listText(scopes))
        .add("userId", userId)
        .add("firstName", firstName)
        .add("lastName", lastName)
        .add("enabled", enabled)
        .add("tenantId", tenantId)
        .add("customerId", customerId)
        .add("isPublic", isPublic)
        .add("authority", toShortString(authority))
        .add("additionalData", client::valueText(additionalData))
        .text();
}

LoginResponse LoginResponse::fromJson(const Json& body)
{
    json::expectObject(body, "token reply");
    LoginResponse r;
    r.token = json::read<QString>(body, "token");
    r.refreshToken = json::readOpt<QString>(body, "refreshToken");
    // Called only for its exception on an unknown name; the parsed value is not stored.
    if (const auto scope = json::readOpt<QString>(body, "scope"))
        (void)authorityFromString(*scope);
    return r;
}

Json refreshTokenRequest(const QString& refreshToken)
{
    Json out = Json::object();
    out["refreshToken"] = client::str(refreshToken);
    return out;
}

}  // namespace cloud
