/*
 * Decodes the middle part of a token from base64url through UTF-8 to a JSON object and reads its
 * expiry. Both expiry functions go through decodeJwtClaims and pass on its errors.
 */
#include "cloud/jwt.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringList>

namespace cloud {

client::Json decodeJwtClaims(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        throw JwtError("Invalid token");
    QByteArray payload = parts[1].toLatin1();
    // Restores omitted padding: 6 characters gain "==", 7 gain "=".
    while (payload.size() % 4 != 0)
        payload += '=';
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw JwtError("Invalid payload");
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*decoded);
    if (utf8.hasError())
        throw JwtError("Invalid payload");
    const auto claims = client::json::tryParse(text.toUtf8());
    if (!claims || !claims->is_object())
        throw JwtError("Invalid payload");
    return *claims;
}

namespace {

// The result points into claims, so it is valid only as long as they are.
const client::Json* expiryOf(const client::Json& claims)
{
    const auto it = claims.find("exp");
    return it == claims.end() || !it->is_number() ? nullptr : &*it;
}

}  // namespace

bool hasJwtExpiry(const QString& token)
{
    return expiryOf(decodeJwtClaims(token)) != nullptr;
}

bool isJwtUnexpired(const QString& token, qint64 nowMs)
{
    const client::Json claims = decodeJwtClaims(token);
    const client::Json* exp = expiryOf(claims);
    if (!exp)
        throw JwtError("Invalid exp");
    // An "exp" of 1700000000 becomes 1700000000000 ms; a token whose expiry equals nowMs still
    // counts as unexpired.
    return exp->get<double>() * 1000.0 >= static_cast<double>(nowMs);
}

}  // namespace cloud
