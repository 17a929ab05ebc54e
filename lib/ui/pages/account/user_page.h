#pragma once

// The account tab: a header naming the cloud user, with the unread inbox count,
// that leads to the account page when logged in and to the single-sign-on login when
// not, and the menu below it. Header and menu follow the login state as it changes.
// Opening the tab while logged out starts restoring a stored login.

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QToolButton;
class QVBoxLayout;

namespace cloud {
class UmsMessageService;
}

namespace client {

class AppServices;
class ElidedLabel;
class MePageItem;
class TbClientService;

class UserPage final : public QWidget {
    Q_OBJECT
public:
    // `services` outlive the tab.
    explicit UserPage(AppServices& services, QWidget* parent = nullptr);
    ~UserPage() override;

    [[nodiscard]] QString nameText() const;
    // Null while logged out.
    [[nodiscard]] QToolButton* unreadButton() const { return _unread; }
    [[nodiscard]] MePageItem* menu() const { return _menu; }

    // A tap on the header outside the unread button.
    void tapHeader();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _rebuildLoginPart();
    void _updateName();
    void _askUnreadCount();
    void _rebuildMenu();
    void _openNotifications();
    [[nodiscard]] QCoro::Task<> _handleLogin();

    AppServices& _services;
    TbClientService& _login;
    std::unique_ptr<cloud::UmsMessageService> _umsMessageService;
    QWidget* _header = nullptr;
    QWidget* _loginPart = nullptr;
    ElidedLabel* _name = nullptr;
    QToolButton* _unread = nullptr;
    quint64 _unreadGeneration = 0;
    QVBoxLayout* _body = nullptr;
    MePageItem* _menu = nullptr;
};

// Whether names are written last name first in the active language.
[[nodiscard]] bool lastNameFirstInActiveLanguage();

}  // namespace client
