/*
 * Checks how a JWT is split and decoded, how its expiry is judged, and how decoded claims or a
 * login reply become typed values. Two table-driven suites send each row through one test body. In
 * the token table a null failure text means the token must decode, and any other text must equal
 * the exception's text exactly. The claim rows start from plain JSON instead of a token, so a
 * failure there points at the claim rules and not at the decoding.
 */
#include "cloud/jwt.h"
#include "cloud/model/auth_user.h"

#include "support/jwt_builder.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using client::Json;

struct TokenCase {
    const char* name;
    QString token;
    const char* failure;  // nullptr: decodes
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the type.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class JwtDecoding : public testing::TestWithParam<TokenCase> {};

TEST_P(JwtDecoding, FollowsTheRules)
{
    const auto& c = GetParam();
    if (!c.failure) {
        EXPECT_TRUE(cloud::decodeJwtClaims(c.token).is_object());
        return;
    }
    try {
        (void)cloud::decodeJwtClaims(c.token);
        // ADD_FAILURE records the failure without throwing, so the handler below does not run for
        // a token that decoded. Only JwtError is caught: another exception type reaches gtest and
        // fails the case.
        ADD_FAILURE() << "decoded";
    } catch (const cloud::JwtError& e) {
        EXPECT_STREQ(e.what(), c.failure);
    }
}

// The payload goes between the dots exactly as given, so the caller encodes it, or deliberately
// does not. Header and signature are the same for these rows, which leaves the payload as the only
// cause of a different result.
QString withPayload(const QByteArray& payload) { return QStringLiteral("e30.") + QString::fromLatin1(payload) + QStringLiteral(".sig"); }

// JsonList is valid base64 and valid JSON, yet fails because claims must be an object. BadUtf8
// carries the byte 0xff, which never occurs in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, JwtDecoding,
    testing::Values(
        TokenCase{"Builder", support::makeJwt(Json::parse(R"({"exp":1,"name":"ü"})")), nullptr},
        // {"a":1} is 7 bytes: base64url without padding has a length that is not a multiple of four.
        TokenCase{"NoPadding", withPayload("eyJhIjoxfQ"), nullptr},
        TokenCase{"WithPadding", withPayload("eyJhIjoxfQ=="), nullptr},
        TokenCase{"TwoParts", QStringLiteral("a.b"), "Invalid token"},
        TokenCase{"FourParts", QStringLiteral("a.b.c.d"), "Invalid token"},
        TokenCase{"NotBase64", withPayload("***"), "Invalid payload"},
        TokenCase{"NotJson", withPayload(QByteArray("hello").toBase64(QByteArray::Base64UrlEncoding)), "Invalid payload"},
        TokenCase{"JsonList", withPayload(QByteArray("[1]").toBase64(QByteArray::Base64UrlEncoding)), "Invalid payload"},
        TokenCase{"BadUtf8", withPayload(QByteArray("{\"a\":\"\xff\"}").toBase64(QByteArray::Base64UrlEncoding)),
                  "Invalid payload"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JwtExpiry, ExpIsSecondsAndMustBeANumber)
{
    // Milliseconds, while exp counts seconds: 1'700'000'000'000 / 1000 gives an exp of
    // 1'700'000'000. A token expiring exactly now still passes, and one second less is expired.
    const qint64 now = 1'700'000'000'000;
    EXPECT_TRUE(cloud::isJwtUnexpired(support::jwtExpiringAt(now / 1000), now));
    EXPECT_FALSE(cloud::isJwtUnexpired(support::jwtExpiringAt(now / 1000 - 1), now));
    // An exp of the wrong type throws instead of counting as expired, so callers must be ready for
    // both outcomes.
    EXPECT_THROW((void)cloud::isJwtUnexpired(support::makeJwt(Json::parse(R"({"exp":"1"})")), now), cloud::JwtError);
}

struct ClaimsCase {
    const char* name;
    const char* claims;
    QString sub;
    cloud::Authority authority;
    QStringList scopes;
};

void PrintTo(const ClaimsCase& c, std::ostream* os) { *os << c.name; }

class AuthUserClaims : public testing::TestWithParam<ClaimsCase> {};

TEST_P(AuthUserClaims, Read)
{
    const auto user = cloud::AuthUser::fromClaims(Json::parse(GetParam().claims));
    EXPECT_EQ(user.sub, GetParam().sub);
    EXPECT_EQ(user.authority, GetParam().authority);
    EXPECT_EQ(user.scopes, GetParam().scopes);
}

// The subject is taken from sub, then userId, then email, and a blank value counts as missing. An
// authority named in scope beats the authority claim, which matches in lower case too; an unknown
// one falls back to CUSTOMER_USER. Scope splits on spaces without empty entries, so "a  b" gives
// two scopes, and a scope that is not text gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, AuthUserClaims,
    testing::Values(
        ClaimsCase{"SubTrimmed", R"({"sub":" u@x "})", QStringLiteral("u@x"), cloud::Authority::CUSTOMER_USER, {}},
        ClaimsCase{"BlankSubAndUserIdFallBackToEmail", R"({"sub":" ","userId":"  ","email":"e@x"})",
                   QStringLiteral("e@x"), cloud::Authority::CUSTOMER_USER, {}},
        ClaimsCase{"UserIdWhenSubMissing", R"({"userId":"id-1","email":"e@x"})", QStringLiteral("id-1"),
                   cloud::Authority::CUSTOMER_USER, {}},
        ClaimsCase{"ScopeWinsOverAuthority", R"({"sub":"s","authority":"tenant_admin","scope":"openid SYS_ADMIN"})",
                   QStringLiteral("s"), cloud::Authority::SYS_ADMIN, {QStringLiteral("openid"), QStringLiteral("SYS_ADMIN")}},
        ClaimsCase{"AuthorityWithoutScope", R"({"sub":"s","authority":"tenant_admin","scope":5})", QStringLiteral("s"),
                   cloud::Authority::TENANT_ADMIN, {}},
        ClaimsCase{"UnknownAuthority", R"({"sub":"s","authority":"WIZARD","scope":"a  b"})", QStringLiteral("s"),
                   cloud::Authority::CUSTOMER_USER, {QStringLiteral("a"), QStringLiteral("b")}},
        ClaimsCase{"NumericSub", R"({"sub":42})", QStringLiteral("42"), cloud::Authority::CUSTOMER_USER, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AuthUser, KeepsOtherClaimsAndLeavesEmailOutOfItsText)
{
    const auto user = cloud::AuthUser::fromClaims(
        Json::parse(R"({"sub":"s","email":"secret@x","enabled":true,"isPublic":"yes","exp":10,"iss":"tb"})"));
    // Only claims without a field of their own land here. The unusable isPublic text is dropped:
    // it neither sets the field nor turns up among the additional data.
    EXPECT_EQ(user.additionalData, Json::parse(R"({"exp":10,"iss":"tb"})"));
    EXPECT_EQ(user.enabled, true);
    EXPECT_FALSE(user.isPublic.has_value());
    EXPECT_EQ(user.toString(),
              QStringLiteral("AuthUser{sub: s, scopes: [], userId: null, firstName: null, lastName: null, enabled: true, "
                             "tenantId: null, customerId: null, isPublic: null, authority: CUSTOMER_USER, "
                             "additionalData: {exp: 10, iss: tb}}"));
}

// Matching ignores case, as the lower-case refresh_token shows. A reply holding nothing but a
// refresh token is rejected as well, since token is required.
TEST(LoginResponse, ScopeMustNameAnAuthority)
{
    EXPECT_EQ(cloud::LoginResponse::fromJson(Json::parse(R"({"token":"t","scope":"refresh_token"})")).token,
              QStringLiteral("t"));
    EXPECT_THROW((void)cloud::LoginResponse::fromJson(Json::parse(R"({"token":"t","scope":"x"})")), client::JsonError);
    EXPECT_THROW((void)cloud::LoginResponse::fromJson(Json::parse(R"({"refreshToken":"r"})")), client::JsonError);
}

}  // namespace
