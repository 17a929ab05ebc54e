/*
 * Keeps the signed-in state, the current user and the system dictionaries in step with the cloud
 * client's token. initialize restores a session and loginFromToken starts one; both set the flag
 * from the token's validity, then fetch the user and the dictionaries. loginFromSsoCode trades its
 * code for tokens and goes through loginFromToken. Each invalidation raises a generation number,
 * by which a user reply that arrives too late is recognised and dropped.
 */
#include "services/tb_client_service.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/service/user_service.h"
#include "cloud/thingsboard_client.h"

#include <coroutine>
#include <vector>

namespace client {

// One load of the current user, awaited by every caller of its generation. The
// waiters resume as the load completes, before the loading step returns.
struct TbClientService::UserLoad {
    // The flag and result are stored before anyone resumes, because a waiter reads the result at
    // once. The handles are moved out first, so the loop does not depend on the member and no
    // handle can be resumed twice.
    void complete(std::optional<cloud::User> result)
    {
        done = true;
        user = std::move(result);
        for (const auto handle : std::exchange(waiting, {}))
            handle.resume();
    }

    bool done = false;
    std::optional<cloud::User> user;
    std::vector<std::coroutine_handle<>> waiting;
};

namespace {

// The raw pointers lead into the load that keep owns, so the awaiter stays valid after the service
// has dropped its own reference.
struct UserLoadAwaiter {
    std::shared_ptr<void> keep;
    bool* done;
    std::optional<cloud::User>* user;
    std::vector<std::coroutine_handle<>>* waiting;

    [[nodiscard]] bool await_ready() const { return *done; }
    void await_suspend(std::coroutine_handle<> handle) { waiting->push_back(handle); }
    [[nodiscard]] std::optional<cloud::User> await_resume() const { return *user; }
};

// A free coroutine: it holds the load, never the service.
QCoro::Task<std::optional<cloud::User>> awaitUserLoad(UserLoadAwaiter awaiter)
{
    co_return co_await awaiter;
}

QString failureText(const std::exception& failure)
{
    return QString::fromUtf8(failure.what());
}

QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

// Blank parts are left out, so "Ann" with a blank last name gives "Ann" without a stray space. Two
// blank parts give none, which lets getDisplayName move on to its next source.
std::optional<QString> joinedNames(const std::optional<QString>& firstName, const std::optional<QString>& lastName,
                                   bool lastNameFirst)
{
    const QString first = trimmedOrEmpty(firstName);
    const QString last = trimmedOrEmpty(lastName);
    if (first.isEmpty() && last.isEmpty())
        return std::nullopt;
    QStringList parts = lastNameFirst ? QStringList{last, first} : QStringList{first, last};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

}  // namespace

TbClientService::TbClientService(HttpTransport& transport, const SharedNetworkSettings& settings, Clock& clock,
                                 cloud::TbStorage& storage, QObject* parent)
    : LoginState(parent),
      _sso(transport, settings),
      _client(std::make_unique<cloud::ThingsboardClient>(transport, settings, clock, storage,
                                                         [this] { _onUserLoaded(); }))
{
}

TbClientService::~TbClientService()
{
    // The client's requests end while it goes; nothing they bring back is published,
    // and the callers waiting on a user load unwind without touching the service.
    _closing = true;
    ++_userGeneration;
    _loggedIn = false;
    _inFlightUserLoad.reset();
    _inFlightGeneration.reset();
    // Destroyed here and not with the other members, because its callback and the coroutines its
    // ending requests resume can still read members such as _closing.
    _client.reset();
}

void TbClientService::_setLoggedIn(bool loggedIn)
{
    if (loggedIn == _loggedIn)
        return;
    // Stored before the signal, so a slot that reads the state sees the new value.
    _loggedIn = loggedIn;
    Q_EMIT valueChanged(_loggedIn);
}

void TbClientService::_setCurrentUser(std::optional<cloud::User> user)
{
    // Going from none to none is silent. Users are not compared, so setting an equal one still
    // signals.
    if (!user && !_currentUser)
        return;
    _currentUser = std::move(user);
    Q_EMIT currentUserChanged();
}

void TbClientService::_invalidateCurrentUserSync()
{
    // The generation is raised and the load let go before the signal, so a slot that asks for the
    // user again cannot join the outdated load.
    ++_userGeneration;
    _inFlightUserLoad.reset();
    _inFlightGeneration.reset();
    _setCurrentUser(std::nullopt);
}

// Called back by the client. A valid token only sets the flag here; fetching the user is left to
// initialize and loginFromToken.
void TbClientService::_onUserLoaded()
{
    _setLoggedIn(_client->isJwtTokenValid());
    if (!_loggedIn)
        _invalidateCurrentUserSync();
}

QCoro::Task<> TbClientService::initialize()
{
    co_await _client->init();
    // Must precede syncCurrentUser, which returns none while the flag is off. If the callback has
    // already set it, the repeat does nothing.
    _setLoggedIn(_client->isJwtTokenValid());
    if (!_loggedIn) {
        _invalidateCurrentUserSync();
        co_return;
    }
    co_await syncCurrentUser();
    co_await _loadSysDictionariesLogged();
}

QCoro::Task<> TbClientService::_loadSysDictionariesLogged()
{
    try {
        co_await loadSysDictionaries();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        // The client's requests fail while it goes: the callers unwind untouched.
        if (_closing)
            throw Cancelled();
        debugLog(QStringLiteral("loadSysDictionaries failed: ") + failureText(e));
    }
}

// Callers of one generation share a single request. With a load of generation 4 running, a second
// caller joins it; after a logout raises the number to 5, a later signed-in call starts its own.
// force skips the cached user but still joins a running load.
QCoro::Task<std::optional<cloud::User>> TbClientService::syncCurrentUser(bool force)
{
    if (!_loggedIn) {
        _invalidateCurrentUserSync();
        co_return std::nullopt;
    }
    if (!force && _currentUser)
        co_return std::optional<cloud::User>(_currentUser);  // a copy: GCC 12 moves from a member named here
    const quint64 generation = _userGeneration;
    std::shared_ptr<UserLoad> load = _inFlightUserLoad;
    if (!load || _inFlightGeneration != generation) {
        load = std::make_shared<UserLoad>();
        // Stored before the launch, since a load that finishes immediately clears these members
        // itself. In that case done is already set and the wait below does not suspend.
        _inFlightUserLoad = load;
        _inFlightGeneration = generation;
        launch(_runUserLoad(load, generation), QStringLiteral("current user load"));
    }
    const UserLoadAwaiter awaiter{load, &load->done, &load->user, &load->waiting};
    std::optional<cloud::User> user = co_await awaitUserLoad(awaiter);
    if (_closing)
        throw Cancelled();
    co_return user;
}

QCoro::Task<> TbClientService::_runUserLoad(std::shared_ptr<UserLoad> load, quint64 generation)
{
    std::optional<cloud::User> user;
    try {
        user = co_await _loadCurrentUser(generation);
    } catch (const Cancelled&) {
        load->complete(std::nullopt);  // the service is gone: touch nothing of it
        throw;
    }
    // Cleared only while the slot still holds this load, as a newer one may have replaced it.
    // Doing so before complete keeps a resumed waiter that forces another sync from joining a
    // finished load.
    if (_inFlightUserLoad == load && _inFlightGeneration == generation) {
        _inFlightUserLoad.reset();
        _inFlightGeneration.reset();
    }
    load->complete(std::move(user));
}

QCoro::Task<std::optional<cloud::User>> TbClientService::_loadCurrentUser(quint64 generation)
{
    cloud::UserService& users = _client->getUserService();
    try {
        cloud::User user = co_await users.getUser();
        // The session may have changed during the request. A reply begun in generation 4 and
        // arriving in 5 would otherwise publish the previous session's user.
        if (_userGeneration != generation || !_loggedIn)
            co_return std::nullopt;
        _setCurrentUser(user);
        co_return user;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("syncCurrentUser failed: ") + failureText(e));
    }
    // A failed load clears the user only if it is still current; an outdated failure leaves a
    // newer session's user alone.
    if (_userGeneration == generation && _loggedIn)
        _setCurrentUser(std::nullopt);
    co_return std::nullopt;
}

QCoro::Task<SysDictionaries> TbClientService::loadSysDictionaries()
{
    cloud::EntityQueryService& queries = _client->getEntityQueryService();
    cloud::EntityDataQuery query = sysDictionaryQuery();
    // A failure here leaves the method before anything is stored, so the dictionaries loaded
    // earlier stay in place.
    const cloud::PageData<cloud::EntityData> page = co_await queries.findEntityDataByQuery(std::move(query));
    if (_closing)
        throw Cancelled();
    SysDictionaries dictionaries = readSysDictionaries(page);
    QStringList codes;
    for (const auto& entry : dictionaries)
        codes << entry.first;
    debugLog(QStringLiteral("SysDicts loaded: ") + codes.join(QStringLiteral(", ")));
    _sysDictionaries = dictionaries;
    Q_EMIT sysDictionariesChanged();
    co_return dictionaries;
}

QCoro::Task<std::optional<cloud::AuthUser>> TbClientService::loginFromToken(QString accessToken, QString refreshToken)
{
    // The old session is dropped before the new token is set, so a user load still running fails
    // its generation check and cannot publish into the new session.
    _invalidateCurrentUserSync();
    _setLoggedIn(false);
    const std::optional<QString> refresh = std::move(refreshToken);
    co_await _client->setUserFromJwtToken(std::move(accessToken), refresh);
    _setLoggedIn(_client->isJwtTokenValid());
    if (_loggedIn) {
        // Forced, so the user is fetched even if one was cached while the token was being set.
        co_await syncCurrentUser(true);
        // A sign-in during the run needs them as much as one restored at start.
        co_await _loadSysDictionariesLogged();
    } else {
        _invalidateCurrentUserSync();
    }
    co_return _client->authUser();
}

QCoro::Task<SsoLoginConfig> TbClientService::getSsoLoginConfig()
{
    return _sso.getConfig();
}

QCoro::Task<cloud::AuthUser> TbClientService::loginFromSsoCode(QString code, QString redirectUri)
{
    const SsoTokenPair pair = co_await _sso.exchangeCode(std::move(code), std::move(redirectUri));
    co_await loginFromToken(pair.token, pair.refreshToken);
    // loginFromToken returns normally for a token that is not valid, so the outcome has to be
    // checked here before authUser is dereferenced.
    if (!_loggedIn || !_client->authUser())
        throw SsoError(l10n::AppL10n::of().ssoSessionInvalid());
    co_return *_client->authUser();
}

QCoro::Task<> TbClientService::logout()
{
    // Local state is cleared before the request, so the user is signed out here even when the
    // client's logout fails; that failure still reaches the caller.
    _invalidateCurrentUserSync();
    _setLoggedIn(false);
    co_await _client->logout();
}

bool TbClientService::isPlatformAdmin() const
{
    if (!_loggedIn || !_currentUser || !_currentUser->roles)
        return false;
    for (const QString& role : *_currentUser->roles) {
        // Roles match whole names after trimming and lower-casing: " ZIV-Admin " counts,
        // "ziv-admin-2" does not.
        const QString name = role.trimmed().toLower();
        if (name == QLatin1String("ziv-admin") || name == QLatin1String("qev-platform-admin"))
            return true;
    }
    return false;
}

// Sources are tried in order: the loaded user's display name, user name, joined names and email,
// then the token user's names, email and subject. The token user thus still supplies a name when
// the user load failed.
std::optional<QString> TbClientService::getDisplayName(bool lastNameFirst) const
{
    if (_currentUser) {
        const cloud::User& user = *_currentUser;
        for (const auto* text : {&user.displayName, &user.userName}) {
            const QString trimmed = trimmedOrEmpty(*text);
            if (!trimmed.isEmpty())
                return trimmed;
        }
        if (auto names = joinedNames(user.firstName, user.lastName, lastNameFirst))
            return names;
        const QString email = user.email.trimmed();
        if (!email.isEmpty())
            return email;
    }
    const auto& auth = _client->authUser();
    if (!auth)
        return std::nullopt;
    if (auto names = joinedNames(auth->firstName, auth->lastName, lastNameFirst))
        return names;
    if (auth->email)
        return auth->email->trimmed();
    return auth->sub.trimmed();
}

QCoro::Task<HttpReply> TbClientService::postTwoWay(QString cloudSegment, QByteArray jsonText)
{
    const QString path = QStringLiteral("/api/rpc/twoway/") + cloudSegment;
    // The text is handed over as raw bytes with its content type, so it is not parsed here and
    // malformed JSON raises nothing at this point.
    cloud::RequestBody body = cloud::RawBody{std::move(jsonText), QByteArrayLiteral("application/json")};
    cloud::QueryParams query;
    cloud::RequestOptions options = cloud::defaultHttpOptions();
    HttpReply reply = co_await _client->post(path, std::move(body), std::move(query), std::move(options));
    co_return reply;
}

}  // namespace client
