#pragma once

// The screens one screen pushes onto the navigation stack by name, so screens that
// open each other never include each other's headers. Each area's route module
// registers its pushable screens next to its routes (AreaRoutes); the App's factory
// is assembled from those modules and pushes through the router (Router::pushPage),
// completing with what the screen popped with.
//
//   const auto saved = co_await screensFor(this).open(this, "workorder_editor", {draft.toJson()});
//   if (!guard) co_return;      // closed meanwhile: drop the result
//
// Tests install a recording factory on their window (installScreens).

#include "base/json.h"
#include "ui/shell/route.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QWidget;

namespace shell {

struct ScreenInputs {
    client::Json json = client::Json::object();  // the screen's inputs as values
    std::any context;                            // what no value carries (an instrument's scope)
};

// Null when the inputs do not make the screen.
using ScreenBuilder = std::function<QWidget*(const ScreenInputs& inputs)>;

struct ScreenEntry {
    QString name;
    ScreenBuilder build;
};

// What a route module gives: its routes and its pushable screens.
struct AreaRoutes {
    AreaRoutes(std::vector<Route> routes = {}, std::vector<ScreenEntry> screens = {})  // NOLINT: a module may give routes only
        : routes(std::move(routes)), screens(std::move(screens))
    {
    }
    std::vector<Route> routes;
    std::vector<ScreenEntry> screens;
};

class ScreenFactory {
public:
    virtual ~ScreenFactory() = default;
    // Pushes the screen `name` above the page of `from`; completes with the value it
    // popped with, none when it closed without one, was not made or is unknown.
    [[nodiscard]] virtual QCoro::Task<std::optional<QVariant>> open(QWidget* from, QString name,
                                                                    ScreenInputs inputs) = 0;
};

// The screens the modules registered, pushed by the router of the opener's page.
class RegisteredScreens final : public ScreenFactory {
public:
    explicit RegisteredScreens(std::vector<ScreenEntry> entries);

    [[nodiscard]] bool has(const QString& name) const { return _entries.count(name) > 0; }
    [[nodiscard]] QStringList names() const;
    // The screen, or null (logged) for an unknown name or refused inputs.
    [[nodiscard]] QWidget* build(const QString& name, const ScreenInputs& inputs) const;

    QCoro::Task<std::optional<QVariant>> open(QWidget* from, QString name, ScreenInputs inputs) override;

private:
    std::map<QString, ScreenBuilder> _entries;
};

// The factory installed on `widget` or a widget around it, else the one of the router
// whose pages hold it, else one that opens nothing.
[[nodiscard]] ScreenFactory& screensFor(const QWidget* widget);
void installScreens(QWidget* root, ScreenFactory* screens);

}  // namespace shell
