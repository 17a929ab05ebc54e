#pragma once

// The root view: turns the current configuration into theme, font and language for
// the whole application, and hosts the router, created once, at "/splash".

#include "app/theme/theme.h"
#include "src/l10n/enum/language.h"
#include "src/navigation/app_routes.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace shell {

class Router;

class Pavonis3 final : public QWidget {
    Q_OBJECT
public:
    // `context` must name the login state and the configuration holder.
    explicit Pavonis3(AppRouteContext context, QWidget* parent = nullptr);
    ~Pavonis3() override;

    [[nodiscard]] Router& router() const { return *_router; }

private:
    void _apply(const app::AppConfig& config);

    AppRouteContext _context;
    std::optional<std::pair<app::ThemeData, l10n::Language>> _applied;  // the look in force
    std::unique_ptr<Router> _router;
};

}  // namespace shell
