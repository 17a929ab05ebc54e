/*
 * Answers the HTTP requests of a pretend cloud platform from records held in memory. A single
 * catch-all route passes each request to _dispatch(), which tries planned faults, the token check,
 * forbidden ids, handlers added by serve() and then the built-in areas, in that order; delays and
 * holds are applied to the finished reply. Tokens are signed with a secret made at construction
 * and judged by the clock given there, so moving that clock expires them. The put functions fill
 * in what a record lacks and replace a record with the same id.
 */
#include "support/fake_cloud.h"

#include "support/fake_cloud_parts.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace support {

using client::Json;
using namespace fake_cloud;

namespace {

// The form JWT segments take: URL-safe alphabet, no padding.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Paths under "/api/" are closed unless a prefix listed here opens them, so a new built-in path
// needs a token by default. "/api/auth/user" does, while "/api/auth/sso-config" is opened by the
// "/api/auth/sso-" prefix.
bool needsToken(const QString& path)
{
    if (path.startsWith(QLatin1String("/r/")))
        return true;
    if (!path.startsWith(QLatin1String("/api/")))
        return false;
    for (const char* open : {"/api/auth/login", "/api/auth/token", "/api/auth/sso-", "/api/noauth",
                             "/api/images/public/"}) {
        if (path.startsWith(QLatin1String(open)))
            return false;
    }
    return true;
}

bool matches(const QString& pattern, const QString& path)
{
    return pattern.endsWith(QLatin1Char('*')) ? path.startsWith(pattern.chopped(1)) : path == pattern;
}

Json defaultUser()
{
    return Json::parse(R"({"id":{"entityType":"USER","id":"5d0c6a50-0000-4000-8000-000000000001"},)"
                       R"("tenantId":{"entityType":"TENANT","id":"5d0c6a50-0000-4000-8000-0000000000aa"},)"
                       R"("email":"engineer@example.com","authority":"TENANT_ADMIN","firstName":"Ada",)"
                       R"("lastName":"Field","name":"engineer@example.com"})");
}

}  // namespace

FakeCloud::FakeCloud(const client::Clock& clock)
    : user(defaultUser()), _clock(clock)
{
    // Drawn anew for each instance, so a token signed by another FakeCloud fails _verify().
    _secret = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    _http.route("*", QStringLiteral("/*"), [this](const RecordedRequest& request) {
        // The request is carried out before any delay or hold, so its effect on the records is in
        // place while the client still waits for the reply.
        FakeResponse response = _dispatch(request);
        // Matching entries add up: 100 ms and 50 ms on the same path make the reply 150 ms later.
        for (const auto& [path, ms] : _slowPaths) {
            if (matches(path, request.path))
                response.delayMs += ms;
        }
        for (const auto& [path, hold] : _heldPaths) {
            if (matches(path, request.path) && hold(request))
                response = response.held();
        }
        return response;
    });
    _serveProjects();
}

FakeResponse FakeCloud::_dispatch(const RecordedRequest& request)
{
    // The oldest matching fault answers, so several planned for one path are used up in the order
    // they were added. With `times` at 2 it answers two requests and is then gone.
    for (qsizetype i = 0; i < _faults.size(); ++i) {
        Fault& fault = _faults[i];
        if (fault.method != request.method || fault.path != request.path)
            continue;
        // Copied before removeAt(), which would leave `fault` referring to a removed entry.
        FakeResponse response = fault.response;
        if (--fault.times <= 0)
            _faults.removeAt(i);
        return response;
    }
    if (needsToken(request.path)) {
        if (auto refused = _checkToken(request))
            return *refused;
    }
    // Compared by whole path segment, so an id that is merely part of a longer segment is not
    // refused. Coming after the token check, a request with a bad token gets 401 here, not 403.
    for (const QString& segment : request.path.split(QLatin1Char('/'))) {
        if (_forbidden.contains(segment))
            return forbidden();
    }
    // Searched from the newest, so a later serve() overrides an earlier one for the same path.
    for (auto it = _served.crbegin(); it != _served.crend(); ++it) {
        if ((it->method == "*" || it->method == request.method) && matches(it->path, request.path))
            return it->handler(request);
    }
    // An area returns nullopt to pass the request on; the first reply wins, and 404 is what
    // remains.
    if (auto reply = _auth(request))
        return *reply;
    if (auto reply = _entities(request))
        return *reply;
    if (auto reply = _telemetry(request))
        return *reply;
    if (auto reply = _relay(request))
        return *reply;
    if (auto reply = _projects(request))
        return *reply;
    return notFound();
}

// ---- tokens ---------------------------------------------------------------------

QString FakeCloud::_sign(Json claims) const
{
    const QByteArray header = base64Url(client::json::dump(Json::parse(R"({"alg":"HS512"})")));
    const QByteArray payload = base64Url(client::json::dump(claims));
    // The signature covers the encoded texts, not the JSON, so _verify() can check a token without
    // writing the claims out again.
    const QByteArray signature = QMessageAuthenticationCode::hash(header + '.' + payload, _secret,
                                                                  QCryptographicHash::Sha512);
    return QString::fromLatin1(header + '.' + payload + '.' + base64Url(signature));
}

// Expiry is left to the callers, which lets _checkToken() answer an expired token differently from
// a forged one. The result is also empty when the payload does not parse.
std::optional<Json> FakeCloud::_verify(const QString& token) const
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray signature = QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], _secret,
                                                                  QCryptographicHash::Sha512);
    if (base64Url(signature) != parts[2])
        return std::nullopt;
    return client::json::tryParse(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding));
}

// Times are whole seconds, as JWT claims have them, so a lifetime of 1500 ms counts as 1 s. Both
// tokens draw on one counter: the first pair is "t1" and "t2", and the next access token is "t3".
FakeCloud::TokenPair FakeCloud::issueTokens()
{
    const qint64 nowS = _clock.nowMs() / 1000;
    Json access = Json::object();
    access["sub"] = user.value("email", "engineer@example.com");
    access["scopes"] = Json::array({user.value("authority", "TENANT_ADMIN")});
    access["userId"] = user["id"].value("id", "");
    access["firstName"] = user.value("firstName", "");
    access["lastName"] = user.value("lastName", "");
    access["enabled"] = true;
    access["isPublic"] = false;
    access["tenantId"] = user.contains("tenantId") ? user["tenantId"].value("id", "") : "";
    access["iss"] = "fake-cloud";
    access["jti"] = "t" + std::to_string(++_issued);
    access["iat"] = nowS;
    access["exp"] = nowS + accessLifetimeMs / 1000;

    Json refresh = Json::object();
    refresh["sub"] = access["sub"];
    refresh["scopes"] = Json::array({"REFRESH_TOKEN"});
    refresh["userId"] = access["userId"];
    refresh["isPublic"] = false;
    refresh["iss"] = "fake-cloud";
    refresh["jti"] = "t" + std::to_string(++_issued);
    refresh["iat"] = nowS;
    refresh["exp"] = nowS + refreshLifetimeMs / 1000;
    return {_sign(access), _sign(refresh)};
}

bool FakeCloud::_isRefreshKind(const Json& claims)
{
    return claims.value("scopes", Json::array()) == Json::array({"REFRESH_TOKEN"});
}

// A missing or non-integer "exp" counts as expired. The last moment itself is still valid: issued
// at 1700000000000 ms with 15 minutes to live, a token passes at 1700000900000 and fails one
// millisecond later.
bool FakeCloud::_isExpired(const Json& claims) const
{
    const auto exp = claims.find("exp");
    return exp == claims.end() || !exp->is_number_integer() || exp->get<qint64>() * 1000 < _clock.nowMs();
}

bool FakeCloud::isValidAccessToken(const QString& token) const
{
    const auto claims = _verify(token);
    return claims && claims->is_object() && !_isRefreshKind(*claims) && !_isExpired(*claims);
}

// Reads the claim without checking signature or expiry, so it also names expired tokens. Text
// without a dot has no second part; value(1) then gives an empty array instead of failing.
QString FakeCloud::tokenId(const QString& token)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    const auto claims = client::json::tryParse(QByteArray::fromBase64(parts.value(1), QByteArray::Base64UrlEncoding));
    return claims && claims->is_object() ? client::qs(claims->value("jti", "")) : QString();
}

std::optional<FakeResponse> FakeCloud::_checkToken(const RecordedRequest& request) const
{
    const QByteArray header = request.header("X-Authorization");
    if (!header.startsWith("Bearer "))
        return errorReply(401, 10, QStringLiteral("Authentication failed"));
    const auto claims = _verify(QString::fromLatin1(header.mid(7)));
    // Kind is judged before expiry: a refresh token sent as a bearer gets error code 10 even when
    // it has expired, and code 11 is left for access tokens that have run out.
    if (!claims || !claims->is_object() || _isRefreshKind(*claims))
        return errorReply(401, 10, QStringLiteral("Authentication failed"));
    if (_isExpired(*claims))
        return tokenExpired();
    return std::nullopt;
}

// ---- faults and replies -----------------------------------------------------------

void FakeCloud::failNext(const QByteArray& method, const QString& path, FakeResponse response, int times)
{
    _faults.append({method, path, std::move(response), times});
}

void FakeCloud::slowDown(const QString& path, int ms)
{
    _slowPaths.append({path, ms});
}

// `hold` is asked about each request on a matching path once its reply has been made, so a
// stateful predicate can count them.
void FakeCloud::holdWhen(const QString& path, std::function<bool(const RecordedRequest&)> hold)
{
    _heldPaths.append({path, std::move(hold)});
}

void FakeCloud::serve(const QByteArray& method, const QString& path, Handler handler)
{
    _served.append({method, path, std::move(handler)});
}

FakeResponse FakeCloud::errorReply(int status, int errorCode, const QString& message)
{
    Json body = Json::object();
    body["status"] = status;
    body["message"] = client::str(message);
    body["errorCode"] = errorCode;
    body["timestamp"] = 1700000000000LL;
    return FakeResponse::json(body, status);
}

FakeResponse FakeCloud::notFound() { return errorReply(404, 32, QStringLiteral("Requested item wasn't found!")); }

FakeResponse FakeCloud::forbidden()
{
    return errorReply(403, 20, QStringLiteral("You don't have permission to perform this operation!"));
}

FakeResponse FakeCloud::tokenExpired() { return errorReply(401, 11, QStringLiteral("Token has expired")); }

FakeResponse FakeCloud::emptyOk() { return FakeResponse::text({}, 200, {}); }

FakeResponse FakeCloud::plainTextBadRequest(QByteArray text) { return FakeResponse::text(std::move(text), 400); }

FakeResponse FakeCloud::emptyGatewayTimeout() { return FakeResponse::text({}, 504, {}); }

// ---- records ------------------------------------------------------------------------

Json FakeCloud::entityId(const QString& entityType, const QString& id) { return idObject(entityType, id); }

// Inserts or replaces by id and returns the record as stored, with the filled-in fields. Replacing
// swaps the whole record without merging, but keeps its place in the list, which the queries
// answer in. Generated ids end in a counter padded to 12 digits, so the first ends in
// "000000000001".
Json FakeCloud::_put(QList<Json>& store, const char* entityType, Json record)
{
    if (idOf(record).isEmpty())
        record["id"] = idObject(QString::fromLatin1(entityType),
                                QStringLiteral("0f0e0d0c-0000-4000-8000-%1").arg(++_ids, 12, 10, QLatin1Char('0')));
    // A replacement that brings no "createdTime" gets the current time, not that of the record it
    // replaces.
    if (!record.contains("createdTime"))
        record["createdTime"] = _clock.nowMs();
    if (Json* held = findById(store, idOf(record)))
        *held = record;
    else
        store.append(record);
    return record;
}

Json FakeCloud::putAsset(Json asset)
{
    if (!asset.contains("tenantId"))
        asset["tenantId"] = user["tenantId"];
    return _put(_assets, "ASSET", std::move(asset));
}

Json FakeCloud::putDevice(Json device)
{
    // Taken from `user`, so a device put without a tenant belongs to the one named in the issued
    // tokens.
    if (!device.contains("tenantId"))
        device["tenantId"] = user["tenantId"];
    if (!device.contains("deviceProfileId"))
        device["deviceProfileId"] = idObject(QStringLiteral("DEVICE_PROFILE"),
                                             QStringLiteral("0f0e0d0c-0000-4000-8000-0000000000df"));
    return _put(_devices, "DEVICE", std::move(device));
}

// The platform always writes the two flags its status implies.
Json FakeCloud::putAlarm(Json alarm)
{
    // The type is checked first because value() throws on JSON that is not an object.
    const std::string status = alarm.is_object() ? alarm.value("status", std::string()) : std::string();
    // The underscore matters: "ACTIVE_UNACK" ends in "NACK" and stays unacknowledged, while
    // "CLEARED_ACK" sets both flags.
    if (alarm.is_object() && !alarm.contains("acknowledged"))
        alarm["acknowledged"] = status.size() >= 4 && status.compare(status.size() - 4, 4, "_ACK") == 0;
    if (alarm.is_object() && !alarm.contains("cleared"))
        alarm["cleared"] = status.rfind("CLEARED", 0) == 0;
    return _put(_alarms, "ALARM", std::move(alarm));
}

Json FakeCloud::putOtaPackage(Json package) { return _put(_otaPackages, "OTA_PACKAGE", std::move(package)); }

void FakeCloud::putRelation(Json relation)
{
    // Filled in before the comparison below, so a relation put without a group matches a stored
    // "COMMON" one.
    if (!relation.contains("typeGroup"))
        relation["typeGroup"] = "COMMON";
    // Ends compared by value: the platform takes {"id", "entityType"} in either order.
    const auto sameEnd = [](const Json& a, const Json& b) {
        return a.value("id", "") == b.value("id", "") && a.value("entityType", "") == b.value("entityType", "");
    };
    // Both ends, the type and the group together identify a relation; putting the same one again
    // replaces it in place, so no duplicates build up.
    for (auto& held : _relations) {
        if (sameEnd(held["from"], relation["from"]) && sameEnd(held["to"], relation["to"])
            && held["type"] == relation["type"] && held["typeGroup"] == relation["typeGroup"]) {
            held = relation;
            return;
        }
    }
    _relations.append(std::move(relation));
}

// Gives a copy: later puts do not show in it, and changing it leaves the store as it was.
std::optional<Json> FakeCloud::asset(const QString& id) const
{
    const Json* record = findById(_assets, id);
    return record ? std::optional<Json>(*record) : std::nullopt;
}

std::optional<Json> FakeCloud::device(const QString& id) const
{
    const Json* record = findById(_devices, id);
    return record ? std::optional<Json>(*record) : std::nullopt;
}

std::optional<Json> FakeCloud::alarm(const QString& id) const
{
    const Json* record = findById(_alarms, id);
    return record ? std::optional<Json>(*record) : std::nullopt;
}

// Looks up assets and devices; other entity types, alarms included, give nullopt just as an
// unknown id does.
std::optional<Json> FakeCloud::_record(const QString& type, const QString& id) const
{
    if (type == QLatin1String("ASSET"))
        return asset(id);
    if (type == QLatin1String("DEVICE"))
        return device(id);
    return std::nullopt;
}

}  // namespace support
