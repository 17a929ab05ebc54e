/*
 * Builds a token from three parts joined by dots: header and claims as base64url JSON, then a
 * fixed text that does not depend on them. The helpers relative to a clock go through
 * jwtExpiringAt() to makeJwt().
 */
#include "support/jwt_builder.h"

#include <QByteArray>

namespace support {
namespace {

QByteArray part(const client::Json& value)
{
    return client::json::dump(value).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

}  // namespace

QString makeJwt(const client::Json& claims)
{
    const client::Json header = client::Json::parse(R"({"alg":"HS512","typ":"JWT"})");
    return QString::fromLatin1(part(header) + '.' + part(claims) + ".c2lnbmF0dXJl");
}

QString jwtExpiringAt(qint64 expSeconds, client::Json extraClaims)
{
    client::Json claims = client::Json::object();
    claims["sub"] = "engineer@example.com";
    claims["scopes"] = client::Json::array({"TENANT_ADMIN"});
    claims["exp"] = expSeconds;
    // Merged last, so an extra "sub" or "exp" replaces the one set above.
    for (auto it = extraClaims.begin(); it != extraClaims.end(); ++it)
        claims[it.key()] = it.value();
    return makeJwt(claims);
}

QString validJwt(qint64 nowMs, const QString& name)
{
    client::Json extra = client::Json::object();
    extra["jti"] = client::str(name);
    // "exp" counts seconds, the clock milliseconds: 1700000000500 becomes 1700000000, plus 3600 is
    // 1700003600.
    return jwtExpiringAt(nowMs / 1000 + 3600, extra);
}

QString expiredJwt(qint64 nowMs, const QString& name)
{
    client::Json extra = client::Json::object();
    extra["jti"] = client::str(name);
    return jwtExpiringAt(nowMs / 1000 - 60, extra);
}

}  // namespace support
