/*
 * Keeps a stack of tab pages and a row of tool buttons in step with one selected tab.
 * Construction, a tab click, a login change and a language change all end in _rebuild(), which
 * corrects the selection, adds missing pages, shows the current one and makes the buttons anew.
 * Pages are cached by tab and survive a rebuild; buttons do not.
 */
#include "ui/shell/unit_phone_navigation.h"

#include "base/login_state.h"
#include "services/app_services.h"
#include "ui/shell/app_routes.h"
#include "ui/shell/app_tab_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace shell {

// The first tab is read through _login, so _login must be initialised before _current, and
// deskTabs() must yield at least one tab.
UnitPhoneNavigation::UnitPhoneNavigation(client::AppServices& services, QWidget* parent)
    : QWidget(parent), _services(services), _login(services.login()), _pages(new QStackedWidget(this)),
      _bar(new QWidget(this)), _current(deskTabs(_login.value()).front())
{
    setObjectName(QStringLiteral("phoneNavigation"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_pages, 1);
    _bar->setObjectName(QStringLiteral("bottomBar"));
    _barLayout = new QHBoxLayout(_bar);
    layout->addWidget(_bar);
    connect(&_login, &client::LoginState::valueChanged, this, &UnitPhoneNavigation::_rebuild);
    _rebuild();
}

QWidget* UnitPhoneNavigation::currentPage() const
{
    return _pages->currentWidget();
}

void UnitPhoneNavigation::selectIndex(int index)
{
    const auto tabs = deskTabs(_login.value());
    if (index < 0 || index >= static_cast<int>(tabs.size()))
        return;
    _current = tabs[static_cast<std::size_t>(index)];
    _rebuild();
}

void UnitPhoneNavigation::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _rebuild();
    QWidget::changeEvent(event);
}

void UnitPhoneNavigation::_rebuild()
{
    const auto tabs = deskTabs(_login.value());
    if (std::find(tabs.begin(), tabs.end(), _current) == tabs.end())
        _current = tabs.front();
    // A page is built the first time its tab is listed. One whose tab has gone stays in the stack
    // and is reused if the tab returns.
    for (const AppTab tab : tabs) {
        if (!_pageOf.count(tab)) {
            _pageOf[tab] = buildTabPage(tab, _services);
            _pages->addWidget(_pageOf[tab]);
        }
    }
    _pages->setCurrentWidget(_pageOf[_current]);

    while (QLayoutItem* item = _barLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();  // not drawn while its deferred delete waits
            // A click gets here from inside the button's own clicked signal, so deleting it at
            // once would destroy the sender while it is still emitting.
            w->deleteLater();
        }
        delete item;
    }
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        auto* item = new QToolButton(_bar);
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        const bool selected = tabs[i] == _current;
        const QColor ink = palette().color(selected ? QPalette::Highlight : QPalette::WindowText);
        item->setIcon(appTabIcon(tabs[i], ink));
        item->setText(appTabLabel(tabs[i]));
        item->setCheckable(true);
        item->setChecked(selected);
        connect(item, &QToolButton::clicked, this, [this, i] { selectIndex(static_cast<int>(i)); });
        _barLayout->addWidget(item, 1);
    }
}

}  // namespace shell
