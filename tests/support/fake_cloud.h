#pragma once

// A loopback fake of the cloud platform on a FakeHttpServer: token login and refresh
// with JWTs it signs itself, assets, devices, relations, alarms, firmware packages,
// entity and alarm queries, attributes and time series. Its replies take the
// platform's forms, the awkward ones included: time-series values as texts unless
// strict types are asked for, an empty 200 for saves, a plain-text 400 for a body
// it cannot take, 401 with error code 11 for an expired token.
//
// Every path under "/api/" (but the login, token, single-sign-on and no-auth paths)
// and under "/r/" needs "X-Authorization: Bearer <a token this fake issued>".
// Requests are recorded by the server (http().requests()). Time comes from the
// clock given at construction, so token expiry follows a FakeClock.
//
// Later areas extend it through serve() (their own paths, behind the same token
// check) and isValidAccessToken() (a WebSocket that takes the token elsewhere).

#include "base/clock.h"
#include "base/json.h"
#include "support/fake_cloud_ws.h"
#include "support/fake_http_server.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace support {

class FakeCloud final {
public:
    using Handler = FakeHttpServer::Handler;

    explicit FakeCloud(const client::Clock& clock = client::Clock::system());

    [[nodiscard]] FakeHttpServer& http() { return _http; }
    [[nodiscard]] const FakeHttpServer& http() const { return _http; }
    [[nodiscard]] QUrl baseUrl() const { return _http.baseUrl(); }

    // ---- login ----------------------------------------------------------------

    struct TokenPair {
        QString token;
        QString refreshToken;
    };
    // A fresh signed pair for the fake's user, as the login and the refresh give it.
    [[nodiscard]] TokenPair issueTokens();
    // Signed by this fake, of the access kind, and not expired by the clock.
    [[nodiscard]] bool isValidAccessToken(const QString& token) const;
    // The "jti" claim of a token (tokens count up from "t1").
    [[nodiscard]] static QString tokenId(const QString& token);

    qint64 accessLifetimeMs = 15 * 60 * 1000;
    qint64 refreshLifetimeMs = 7 * 24 * 3600 * 1000LL;
    // POST "/api/auth/sso-callback" with this "code" logs in. GET "/api/auth/sso-config"
    // names "/fake-sso/authorize" here as the provider, which signs in at once: its page
    // sets the cookie "idp_session" and goes on to the "redirect_uri" it was given,
    // with this code and the "state" it was given.
    QString ssoCode = QStringLiteral("sso-code");
    // With a user set, the provider's page is a sign-in form instead, posted back to
    // "/fake-sso/authorize" (fields "username", "password", and "redirect_uri" and
    // "state" carried along); wrong ones get the form again, 401.
    QString loginUser;
    QString loginPassword;
    // The address this fake names for itself (the provider); empty: baseUrl().
    QUrl announcedBaseUrl;
    // What GET "/api/auth/user" answers.
    client::Json user;

    // ---- records ----------------------------------------------------------------
    // Records are kept as the platform's JSON. A put record without "id" gets one.

    // {"entityType", "id"} as the platform writes ids.
    [[nodiscard]] static client::Json entityId(const QString& entityType, const QString& id);

    client::Json putAsset(client::Json asset);
    client::Json putDevice(client::Json device);
    client::Json putAlarm(client::Json alarm);
    client::Json putOtaPackage(client::Json package);
    void putRelation(client::Json relation);
    [[nodiscard]] std::optional<client::Json> asset(const QString& id) const;
    [[nodiscard]] std::optional<client::Json> device(const QString& id) const;
    [[nodiscard]] std::optional<client::Json> alarm(const QString& id) const;
    [[nodiscard]] const QList<client::Json>& relations() const { return _relations; }
    // Every request naming this id in its path is answered 403.
    void forbid(const QString& id) { _forbidden.insert(id); }

    // ---- attributes and time series ------------------------------------------------
    // `type` is the entity type's name ("DEVICE"), `scope` a scope name.

    void setAttribute(const QString& type, const QString& id, const QString& scope, const QString& key,
                      client::Json value, std::optional<qint64> lastUpdateTs = std::nullopt);
    void addPoint(const QString& type, const QString& id, const QString& key, qint64 ts, client::Json value);
    // The attribute as stored, none when absent.
    [[nodiscard]] std::optional<client::Json> attribute(const QString& type, const QString& id, const QString& scope,
                                                        const QString& key) const;
    // The newest point of a key, none without points.
    [[nodiscard]] std::optional<std::pair<qint64, client::Json>> latestPoint(const QString& type, const QString& id,
                                                                            const QString& key) const;

    // ---- ZIV methods ----------------------------------------------------------------

    // Answers POST "/r/<method>" (behind the token check) with what `handler` makes of
    // the posted arguments; a body that is no JSON object is answered 400. Methods
    // nobody serves are answered 404.
    using ZivHandler = std::function<FakeResponse(const client::Json& arguments)>;
    void serveZiv(const QString& method, ZivHandler handler);
    // Answers every call of `method` with `response`.
    void serveZiv(const QString& method, FakeResponse response);
    // The platform's ZIV forms, both under HTTP 200: {"status": 0, "msg": "success",
    // "data": data} and {"status": status, "msg": msg, "data": null}.
    [[nodiscard]] static FakeResponse zivOk(const client::Json& data);
    [[nodiscard]] static FakeResponse zivRefusal(int status, const QString& msg);
    // The posted arguments of every call of `method` so far, in order.
    [[nodiscard]] QList<client::Json> zivCalls(const QString& method) const;

    // ---- RPC relay (fake_cloud_relay.cpp) ------------------------------------------------

    // POST "/api/rpc/twoway/<device id>" (behind the token check) hands the posted
    // request to the instrument relayed as that device and answers what it answers. A
    // known device nobody relays is offline: 504 with an empty body, as the platform
    // answers when the instrument does not reply in time. Other ids are answered 404.
    using RelayHandler = std::function<FakeResponse(const client::Json& request)>;
    void relayTo(const QString& deviceId, RelayHandler handler);
    void stopRelaying(const QString& deviceId);
    // The requests relayed to a device so far, in order.
    [[nodiscard]] QList<client::Json> relayed(const QString& deviceId) const;

    // ---- telemetry WebSocket ("/api/ws", fake_cloud_ws.cpp) ----------------------

    [[nodiscard]] FakeCloudWs& ws() { return _ws; }

    // ---- firmware updates (fake_cloud_ota.cpp) ----------------------------------------

    // After a device save that gives the device a new "firmwareId", reports the
    // update as an instrument does, through the device's telemetry: "fw_state"
    // QUEUED, INITIATED, DOWNLOADING with "fwDownloadProgress" 0 to 100, VERIFIED,
    // DOWNLOADED, UPDATING and UPDATED, one report every `stepMs` of real time. A
    // later assignment ends the reports of the one before; 0 (the default) reports
    // nothing.
    void reportFirmwareUpdates(int stepMs);

    // ---- projects (fake_cloud_projects.cpp) ----------------------------------------
    // POST "/api/image" takes a multipart/form-data body (its part "file") and answers
    // the platform's image record, whose "publicLink" ("/api/images/public/<key>") then
    // serves the bytes without a token. The ZIV departments ("ZivAuthDept__findPage")
    // come from `departments` ({"id", "deptName", "parentId"} records); assigning
    // ("QevTbResourceRef__batchAssignByTbEntityId") is refused with 403 unless `user`
    // holds the role "ziv-admin" or "qev-platform-admin", and sets the records'
    // "ownerOrg", which the info reads answer.

    client::Json departments = client::Json::array();
    // An image record as an upload of these bytes makes it.
    client::Json putImage(const QString& title, const QByteArray& bytes);
    // The bytes behind a public link (or its key), empty when unknown.
    [[nodiscard]] QByteArray image(const QString& publicLink) const;
    // Rows {"entityType", "id", "key", "base", "swing"} the fake program pushes a
    // telemetry point for every second (from the seed's "live").
    client::Json live = client::Json::array();
    // The platform's file storage for work-order attachments, on a loopback port of its
    // own (made when work orders are served): "/files/<eventId>", with a signature in
    // the query. Its recorded requests show what the app sent to it.
    std::shared_ptr<FakeHttpServer> attachmentFiles;

    // ---- seed (fake_cloud_seed.cpp) --------------------------------------------------

    // Puts the records of a seed object into the fake: "assets" (projects), "devices",
    // "relations" and "alarms" as the platform's JSON; "attributes" as
    // {"entityType", "id", "scope", "key", "value"}; "timeseries" as {"entityType",
    // "id", "key", "ts", "value"}; and the ZIV services it then answers: "workorders"
    // (list and detail), "inbox" (pages, mark read, mark all, unread count) and
    // "preferences" (an object: read, put, delete); "departments" (see above), "images"
    // ({"key", "width", "height"}: a drawn plan served as that key's public link),
    // "history" ({"entityType", "id", "key", "hours", "stepMinutes", "base", "swing"}:
    // points up to the clock's now) and "live". Every part is optional. The error
    // text, empty when the seed was taken; a refused seed may have put some records.
    [[nodiscard]] QString loadSeed(const client::Json& seed);
    // The seed in a JSON file; the error text, empty when it was taken.
    [[nodiscard]] QString loadSeedFile(const QString& path);

    // ---- faults and extension -------------------------------------------------------

    // The next `times` requests to exactly (method, path) get `response` instead,
    // before any token check.
    void failNext(const QByteArray& method, const QString& path, FakeResponse response, int times = 1);
    // Serves `path` (exactly, or as a prefix ending in "*") behind the token check;
    // checked before the fake's own paths.
    void serve(const QByteArray& method, const QString& path, Handler handler);

    // Every reply to `path` (exactly, or as a prefix ending in "*") waits `ms` longer.
    void slowDown(const QString& path, int ms);
    // Replies to `path` (exactly, or as a prefix ending in "*") that `hold` picks are
    // made as usual but sent only at http().releaseHeld().
    void holdWhen(const QString& path, std::function<bool(const RecordedRequest&)> hold);

    // The platform's error forms.
    [[nodiscard]] static FakeResponse errorReply(int status, int errorCode, const QString& message);
    [[nodiscard]] static FakeResponse notFound();
    [[nodiscard]] static FakeResponse forbidden();
    [[nodiscard]] static FakeResponse tokenExpired();
    [[nodiscard]] static FakeResponse emptyOk();
    [[nodiscard]] static FakeResponse plainTextBadRequest(QByteArray text);
    // What the platform answers when a relayed instrument does not answer in time.
    [[nodiscard]] static FakeResponse emptyGatewayTimeout();

private:
    struct Fault {
        QByteArray method;
        QString path;
        FakeResponse response;
        int times;
    };
    struct Served {
        QByteArray method;
        QString path;
        Handler handler;
    };
    struct Attribute {
        client::Json value;
        qint64 lastUpdateTs;
    };
    struct Series {
        std::map<QString, std::map<qint64, client::Json>> points;  // key → ts → value
    };
    using AttributeScopes = std::map<QString, QList<std::pair<QString, Attribute>>>;  // scope → keys in order

    [[nodiscard]] FakeResponse _dispatch(const RecordedRequest& request);
    [[nodiscard]] std::optional<FakeResponse> _checkToken(const RecordedRequest& request) const;
    [[nodiscard]] QString _sign(client::Json claims) const;
    // The claims of a token this fake signed, none for any other.
    [[nodiscard]] std::optional<client::Json> _verify(const QString& token) const;
    [[nodiscard]] static bool _isRefreshKind(const client::Json& claims);
    [[nodiscard]] bool _isExpired(const client::Json& claims) const;

    // fake_cloud_auth.cpp
    [[nodiscard]] std::optional<FakeResponse> _auth(const RecordedRequest& request);
    [[nodiscard]] FakeResponse _signedInPage(const QString& redirectUri, const QString& state) const;
    [[nodiscard]] FakeResponse _signInForm(const QString& redirectUri, const QString& state,
                                           const QString& error) const;
    // fake_cloud_entities.cpp
    [[nodiscard]] std::optional<FakeResponse> _entities(const RecordedRequest& request);
    [[nodiscard]] FakeResponse _saveRecord(QList<client::Json>& store, const char* entityType,
                                           const RecordedRequest& request);
    client::Json _put(QList<client::Json>& store, const char* entityType, client::Json record);
    [[nodiscard]] FakeResponse _relationsReply(const RecordedRequest& request);
    [[nodiscard]] FakeResponse _ackAlarm(const QString& id);
    [[nodiscard]] FakeResponse _otaPackagePage(const QString& profileId, const QString& type,
                                            const RecordedRequest& request) const;
    // fake_cloud_queries.cpp
    [[nodiscard]] FakeResponse _entityQuery(const RecordedRequest& request) const;
    [[nodiscard]] FakeResponse _alarmQuery(const RecordedRequest& request) const;
    [[nodiscard]] QList<client::Json> _filterEntities(const client::Json& filter) const;
    [[nodiscard]] client::Json _latestOf(const client::Json& entityId, const client::Json& query) const;
    [[nodiscard]] std::optional<client::Json> _record(const QString& type, const QString& id) const;
    // fake_cloud_ota.cpp
    void _onFirmwareAssigned(const RecordedRequest& request);
    void _reportFirmwareStep(QString deviceId, int run, int step);
    // fake_cloud_projects.cpp
    void _serveProjects();
    [[nodiscard]] std::optional<FakeResponse> _projects(const RecordedRequest& request);
    [[nodiscard]] FakeResponse _uploadImage(const RecordedRequest& request);
    [[nodiscard]] QString _seedProjects(const client::Json& seed);
    // fake_cloud_relay.cpp
    [[nodiscard]] std::optional<FakeResponse> _relay(const RecordedRequest& request);
    // fake_cloud_telemetry.cpp
    [[nodiscard]] std::optional<FakeResponse> _telemetry(const RecordedRequest& request);
    [[nodiscard]] FakeResponse _readAttributes(const QString& entity, const std::optional<QString>& scope,
                                               const RecordedRequest& request) const;
    [[nodiscard]] FakeResponse _readTimeseries(const QString& entity, const RecordedRequest& request) const;
    [[nodiscard]] FakeResponse _saveAttributes(const QString& entity, const QString& scope,
                                               const RecordedRequest& request);
    [[nodiscard]] FakeResponse _saveTimeseries(const QString& entity, const RecordedRequest& request);

    const client::Clock& _clock;
    FakeHttpServer _http;
    QByteArray _secret;
    int _issued = 0;
    int _ids = 0;
    QList<Fault> _faults;
    QList<Served> _served;
    QList<std::pair<QString, int>> _slowPaths;
    QList<std::pair<QString, std::function<bool(const RecordedRequest&)>>> _heldPaths;
    QSet<QString> _forbidden;
    // In the order they were put; the queries answer in this order unless sorted.
    QList<client::Json> _assets;
    QList<client::Json> _devices;
    QList<client::Json> _alarms;
    QList<client::Json> _otaPackages;
    QList<client::Json> _relations;
    std::map<QString, AttributeScopes> _attributes;  // "TYPE/id" → scopes
    std::map<QString, Series> _series;               // "TYPE/id" → series
    std::map<QString, RelayHandler> _relays;          // device id → relayed instrument
    std::map<QString, QList<client::Json>> _relayed;  // device id → requests
    struct StoredImage {
        QByteArray bytes;
        QByteArray mediaType;
    };
    std::map<QString, StoredImage> _images;  // public key → picture
    int _firmwareStepMs = 0;
    QMap<QString, int> _firmwareRuns;  // device id → its newest assignment
    QObject _firmwareReports;  // owns the pending reports' timers
    // Last: it routes upgrades of _http and reads the records above.
    FakeCloudWs _ws{*this};
};

}  // namespace support
