#pragma once

// The logged-in user's account screen: who is logged in (loaded afresh when the
// screen opens, the token's claims standing in meanwhile), the password change, the
// log-out, and for users of the department "vendor" the two local switches of the
// app configuration. The account tab pushes it; it pops itself with true after a
// log-out. The user shown is the one loaded at the opening.
//
// Passwords never reach a log line; the fields echo as passwords and are emptied
// when the screen closes.

#include "ui/pages/account/account_view.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace client {

class AppBar;
class AppServices;
class TbClientService;

class AccountManagementPage final : public QWidget {
    Q_OBJECT
public:
    // `services` outlive the page.
    explicit AccountManagementPage(AppServices& services, QWidget* parent = nullptr);
    ~AccountManagementPage() override;

    [[nodiscard]] const AccountView& view() const { return _view; }
    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] bool showsSyncing() const;
    [[nodiscard]] QString initialText() const;
    [[nodiscard]] QString headlineText() const;
    [[nodiscard]] QString rowText(int row) const;  // 0 user name, 1 organization
    // The role tags in order, none when the row shows "—".
    [[nodiscard]] QList<QLabel*> roleTags() const;
    [[nodiscard]] QLineEdit* currentField() const { return _current; }
    [[nodiscard]] QLineEdit* newField() const { return _new; }
    [[nodiscard]] QLineEdit* confirmField() const { return _confirm; }
    [[nodiscard]] QPushButton* changeButton() const { return _change; }
    [[nodiscard]] QPushButton* logoutButton() const { return _logout; }
    // Null unless the user is a vendor.
    [[nodiscard]] QCheckBox* advancedSwitch() const { return _advanced; }
    [[nodiscard]] QCheckBox* debugSwitch() const { return _debug; }

protected:
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QCoro::Task<> _loadCurrentUser();
    [[nodiscard]] QCoro::Task<> _handleChangePassword();
    [[nodiscard]] QCoro::Task<> _handleLogout();
    QWidget* _buildProfileCard();
    QWidget* _buildBasicInfoCard();
    QWidget* _buildPasswordCard();
    QWidget* _buildOtherSettingsCard();
    QWidget* _buildSectionCard(QWidget* content, const QString& title, const QString& subtitle = {});
    QLineEdit* _buildPasswordInput(QVBoxLayout* into, const QString& label, const QString& hint);
    // Everything that follows the user, the flags and the language.
    void _redraw();

    AppServices& _services;
    TbClientService& _login;
    std::optional<cloud::User> _user;
    AccountView _view;
    bool _loading = true;
    bool _submitting = false;

    AppBar* _bar;
    QVBoxLayout* _column;
    QWidget* _profileCard = nullptr;
    QWidget* _infoCard = nullptr;
    QWidget* _passwordCard = nullptr;
    QWidget* _otherCard = nullptr;
    QLabel* _initial = nullptr;
    QLabel* _headline = nullptr;
    QLabel* _syncing = nullptr;
    QPushButton* _logout = nullptr;
    QLabel* _rows[2] = {};
    QWidget* _roles = nullptr;
    QLineEdit* _current = nullptr;
    QLineEdit* _new = nullptr;
    QLineEdit* _confirm = nullptr;
    QPushButton* _change = nullptr;
    QCheckBox* _advanced = nullptr;
    QCheckBox* _debug = nullptr;
};

}  // namespace client
