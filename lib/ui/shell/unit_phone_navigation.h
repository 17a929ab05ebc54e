#pragma once

// The phone-style tab navigation: one page per tab of deskTabs(), paged without
// swiping, and a bottom bar. It follows the login flag while it exists.

#include "ui/shell/app_tab.h"

#include <QWidget>

#include <map>

class QHBoxLayout;
class QStackedWidget;

namespace client {
class AppServices;
class LoginState;
}  // namespace client

namespace shell {

class UnitPhoneNavigation final : public QWidget {
    Q_OBJECT
public:
    // The tabs' screens are built over `services`, which outlive the navigation.
    explicit UnitPhoneNavigation(client::AppServices& services, QWidget* parent = nullptr);

    [[nodiscard]] AppTab currentTab() const { return _current; }
    [[nodiscard]] QWidget* currentPage() const;
    void selectIndex(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _rebuild();

    client::AppServices& _services;
    client::LoginState& _login;
    QStackedWidget* _pages;
    QWidget* _bar;
    QHBoxLayout* _barLayout;
    std::map<AppTab, QWidget*> _pageOf;
    AppTab _current;
};

}  // namespace shell
