/*
 * Builds the root widget: applies the configuration's look, follows its later changes, then
 * creates the router and navigates to the initial location.
 */
#include "src/navigation/pavonis3.h"

#include "app/config/app_config_bloc.h"
#include "app/theme/theme_applier.h"
#include "client/services/app_services.h"
#include "src/l10n/app_l10n_scope.h"
#include "src/navigation/app_desk_navigation.h"
#include "src/navigation/router.h"

#include <QVBoxLayout>

namespace shell {

Pavonis3::Pavonis3(client::AppServices& services, StartPages start, QWidget* parent)
    : QWidget(parent), _services(services)
{
    setObjectName(QStringLiteral("pavonis3"));
    // Applied before the router exists, so the first page is built with the language and theme
    // already in force.
    _apply(_services.config().state());
    connect(&_services.config(), &app::AppConfigBloc::stateChanged, this, &Pavonis3::_apply);

    // The lambda reads _router when it is called, which needs this assignment to be complete.
    _router = std::make_unique<Router>(buildAppRoutes(_services, std::move(start)), [this](QStackedWidget* content) -> QWidget* {
        return new AppDeskNavigation(content, *_router, _services.login(), _services.config());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_router->view());
    _router->go(QString::fromLatin1(kInitialLocation));
}

// Defined here because deleting the router through its unique_ptr needs the complete type.
Pavonis3::~Pavonis3() = default;

void Pavonis3::_apply(const app::AppConfig& config)
{
    // Connectivity reports change the configuration too; restyle only when the look changes.
    const app::ThemeData theme = app::themeFor(config);
    const auto look = std::make_pair(theme, config.language);
    if (_applied == look)
        return;
    // Stored before the calls below, so a nested report of the same look stops at the check above.
    _applied = look;
    if (l10n::activeLanguage() != config.language)
        l10n::activateLanguage(config.language);
    app::applyTheme(theme, config.language);
    if (QWidget* w = window())
        w->setWindowTitle(QStringLiteral("Quorvane"));
}

}  // namespace shell
