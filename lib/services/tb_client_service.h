#pragma once

// The cloud login of the whole run, the one object every screen asks whether the
// user is logged in, who the user is and which system dictionaries the platform
// defines. It owns the one cloud client (its tokens kept by the secure token store)
// and is the instrument client's cloud relay. UI thread only.
//
// The three values tell their listeners synchronously when they are set: loggedIn
// only when it changes (valueChanged), currentUser whenever a user is set or the
// one held is dropped, sysDictionaries at every successful load.
//
// The current user is loaded once and shared: concurrent syncCurrentUser calls of one
// generation share one request, and every change of the login raises the generation,
// so a load started before a log-out or a new login never publishes its user.

#include "base/login_state.h"
#include "base/network_settings.h"
#include "cloud/model/auth_user.h"
#include "cloud/model/user.h"
#include "instrument/rpc/rpc_relay.h"
#include "services/sso_client.h"
#include "services/sys_dictionaries.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace cloud {
class TbStorage;
class ThingsboardClient;
}  // namespace cloud

namespace client {

class Clock;
class HttpTransport;

class TbClientService final : public LoginState, public RpcRelay {
    Q_OBJECT
public:
    // Everything handed in outlives the service.
    TbClientService(HttpTransport& transport, const SharedNetworkSettings& settings, Clock& clock,
                    cloud::TbStorage& storage, QObject* parent = nullptr);
    // Loads still running end without publishing anything; their callers end with
    // client::Cancelled.
    ~TbClientService() override;

    [[nodiscard]] cloud::ThingsboardClient& client() { return *_client; }

    [[nodiscard]] bool loggedIn() const { return _loggedIn; }
    [[nodiscard]] bool value() const override { return _loggedIn; }
    [[nodiscard]] const std::optional<cloud::User>& currentUser() const { return _currentUser; }
    [[nodiscard]] const SysDictionaries& sysDictionaries() const { return _sysDictionaries; }

    // Restores the stored login, then loads the user and the dictionaries. A failure
    // of the client's restore is raised; one of the dictionaries only logged.
    [[nodiscard]] QCoro::Task<> initialize() override;
    // The cached user, or the one load of this generation; none when logged out or
    // when the load failed (logged, never raised).
    [[nodiscard]] QCoro::Task<std::optional<cloud::User>> syncCurrentUser(bool force = false);
    // Raises the query's failure and keeps the dictionaries held.
    [[nodiscard]] QCoro::Task<SysDictionaries> loadSysDictionaries();
    // Once logged in, loads the user and the dictionaries as initialize does.
    [[nodiscard]] QCoro::Task<std::optional<cloud::AuthUser>> loginFromToken(QString accessToken,
                                                                            QString refreshToken);
    [[nodiscard]] QCoro::Task<SsoLoginConfig> getSsoLoginConfig();
    // SsoError with the texts of the single-sign-on steps, or the client's failure.
    [[nodiscard]] QCoro::Task<cloud::AuthUser> loginFromSsoCode(QString code, QString redirectUri);
    // loggedIn turns false at once; completes once the client has cleared the tokens.
    [[nodiscard]] QCoro::Task<> logout();

    [[nodiscard]] bool isPlatformAdmin() const;
    [[nodiscard]] std::optional<QString> getDisplayName(bool lastNameFirst) const;

    // The cloud relay of the instrument client.
    [[nodiscard]] bool isLoggedIn() const override { return _loggedIn; }
    [[nodiscard]] QCoro::Task<HttpReply> postTwoWay(QString cloudSegment, QByteArray jsonText) override;

Q_SIGNALS:
    void currentUserChanged();
    void sysDictionariesChanged();

private:
    struct UserLoad;

    void _onUserLoaded();
    void _invalidateCurrentUserSync();
    void _setLoggedIn(bool loggedIn);
    void _setCurrentUser(std::optional<cloud::User> user);
    [[nodiscard]] QCoro::Task<> _runUserLoad(std::shared_ptr<UserLoad> load, quint64 generation);
    [[nodiscard]] QCoro::Task<std::optional<cloud::User>> _loadCurrentUser(quint64 generation);
    // loadSysDictionaries with its failure only logged.
    [[nodiscard]] QCoro::Task<> _loadSysDictionariesLogged();

    bool _closing = false;
    bool _loggedIn = false;
    std::optional<cloud::User> _currentUser;
    SysDictionaries _sysDictionaries;
    std::shared_ptr<UserLoad> _inFlightUserLoad;
    std::optional<quint64> _inFlightGeneration;
    quint64 _userGeneration = 0;
    SsoClient _sso;
    std::unique_ptr<cloud::ThingsboardClient> _client;
};

}  // namespace client
