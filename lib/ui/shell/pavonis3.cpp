#include "ui/shell/pavonis3.h"

#include "base/config/app_config_bloc.h"
#include "base/l10n/app_l10n_scope.h"
#include "services/app_services.h"
#include "ui/shell/app_desk_navigation.h"
#include "ui/shell/fade_overlay.h"
#include "ui/shell/router.h"
#include "ui/shell/screen_factory.h"
#include "ui/theme/platform_appearance.h"
#include "ui/theme/theme_applier.h"

#include <QVBoxLayout>

namespace shell {

Pavonis3::Pavonis3(client::AppServices& services, StartPages start, QWidget* parent)
    : Pavonis3(services, std::move(start), app::PlatformAppearance::system(), parent)
{
}

Pavonis3::Pavonis3(client::AppServices& services, StartPages start, app::PlatformAppearance& appearance,
                   QWidget* parent)
    : QWidget(parent), _services(services), _appearance(appearance)
{
    setObjectName(QStringLiteral("pavonis3"));
    _apply(_services.config().state());
    connect(&_services.config(), &app::AppConfigBloc::stateChanged, this, &Pavonis3::_apply);
    connect(&_appearance, &app::PlatformAppearance::changed, this, [this] { _apply(_services.config().state()); });

    AppRouteTable table = buildAppRoutes(_services, std::move(start));
    _router = std::make_unique<Router>(
        std::move(table.root),
        [this](QStackedWidget* content) -> QWidget* {
            return new AppDeskNavigation(content, *_router, _services.login(), _services.config());
        },
        _services.clock());
    _router->setScreens(std::make_unique<RegisteredScreens>(std::move(table.screens)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_router->view());
    _router->go(QString::fromLatin1(kInitialLocation));
}

Pavonis3::~Pavonis3() = default;

void Pavonis3::_apply(const app::AppConfig& config)
{
    // Connectivity reports change the configuration too; restyle only when the look changes.
    const app::ThemeData theme = app::themeFor(config, _appearance.dark());
    const auto look = std::make_pair(theme, config.language);
    if (_applied == look)
        return;
    const bool themeChanged = _applied && _applied->first != theme;
    _applied = look;
    // The old look, laid over the new one and faded out.
    QPixmap before;
    if (themeChanged && isVisible())
        before = grab();
    if (l10n::activeLanguage() != config.language)
        l10n::activateLanguage(config.language);
    app::applyTheme(theme, config.language);
    if (QWidget* w = window())
        w->setWindowTitle(QStringLiteral("Quorvane"));
    _matchWindowLocale();
    if (!before.isNull())
        FadeOverlay::start(this, QStringLiteral("themeFade"), std::move(before), kThemeFadeMs,
                           [](qreal t) { return 1 - t; }, _services.clock());
}

void Pavonis3::showEvent(QShowEvent* event)
{
    // Shown means placed in its window for good.
    _matchWindowLocale();
    QWidget::showEvent(event);
}

// Qt fixes a window's locale when the window is made, and the toolkit's own controls
// (calendars, date and number fields) read it from there: it follows the language.
void Pavonis3::_matchWindowLocale()
{
    QWidget* w = window();
    if (w && w->locale() != QLocale())
        w->setLocale(QLocale());
}

}  // namespace shell
