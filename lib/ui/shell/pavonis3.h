#pragma once

// The root view: turns the current configuration into theme, font and language for
// the whole application, and hosts the router, created once, at "/splash". A change
// of the theme fades over 200 ms on the services' clock; the theme mode "system"
// follows the platform's appearance during the run.

#include "base/l10n/enum/language.h"
#include "ui/shell/app_routes.h"
#include "ui/theme/theme.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace app {
class PlatformAppearance;
}

namespace client {
class AppServices;
}

namespace shell {

class Router;

class Pavonis3 final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kThemeFadeMs = 200;

    // The services must outlive the view; the appearance is the platform's.
    Pavonis3(client::AppServices& services, StartPages start, QWidget* parent = nullptr);
    // `appearance` must outlive the view.
    Pavonis3(client::AppServices& services, StartPages start, app::PlatformAppearance& appearance,
             QWidget* parent = nullptr);
    ~Pavonis3() override;

    [[nodiscard]] Router& router() const { return *_router; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _apply(const app::AppConfig& config);
    void _matchWindowLocale();

    client::AppServices& _services;
    app::PlatformAppearance& _appearance;
    std::optional<std::pair<app::ThemeData, l10n::Language>> _applied;  // the look in force
    std::unique_ptr<Router> _router;
};

}  // namespace shell
