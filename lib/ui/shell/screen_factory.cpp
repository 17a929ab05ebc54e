/*
 * Opens screens by name for callers that know only a widget. screensFor() picks the factory,
 * open() builds the page from the registered builder and hands it to the router around the caller,
 * and the task ends when that page is removed.
 */
#include "ui/shell/screen_factory.h"

#include "base/log.h"
#include "ui/shell/router.h"

#include <QPointer>
#include <QWidget>

namespace shell {
namespace {

constexpr const char* kScreensProperty = "screenFactory";

class NoScreens final : public ScreenFactory {
public:
    QCoro::Task<std::optional<QVariant>> open(QWidget*, QString name, ScreenInputs) override
    {
        client::debugLog(QStringLiteral("No screen factory for ") + name);
        co_return std::nullopt;
    }
};

}  // namespace

RegisteredScreens::RegisteredScreens(std::vector<ScreenEntry> entries)
{
    for (ScreenEntry& entry : entries) {
        if (_entries.count(entry.name))
            client::debugLog(QStringLiteral("Screen registered twice: ") + entry.name);
        // For a name registered twice the later builder replaces the earlier one.
        _entries[entry.name] = std::move(entry.build);
    }
}

QStringList RegisteredScreens::names() const
{
    QStringList all;
    for (const auto& [name, build] : _entries)
        all.append(name);
    return all;
}

QWidget* RegisteredScreens::build(const QString& name, const ScreenInputs& inputs) const
{
    const auto found = _entries.find(name);
    if (found == _entries.end()) {
        client::debugLog(QStringLiteral("No screen named ") + name);
        return nullptr;
    }
    QWidget* page = found->second(inputs);
    if (!page)
        client::debugLog(QStringLiteral("The screen ") + name + QStringLiteral(" refused its inputs"));
    return page;
}

// Name and inputs are taken by value, since a reference could dangle once the coroutine suspends.
// After the await neither `from` nor the router is touched, as both may be gone.
QCoro::Task<std::optional<QVariant>> RegisteredScreens::open(QWidget* from, QString name, ScreenInputs inputs)
{
    Router* router = Router::of(from);
    QWidget* page = router ? build(name, inputs) : nullptr;
    if (!page)
        co_return std::nullopt;
    const QVariant result = co_await router->pushPage(page);
    // An invalid value means a pop without a result or a removal by go(), and both become nullopt.
    co_return result.isValid() ? std::optional<QVariant>(result) : std::nullopt;
}

ScreenFactory& screensFor(const QWidget* widget)
{
    // The nearest installed factory wins, and any installed one goes before the router's.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant installed = w->property(kScreensProperty);
        if (installed.isValid())
            return *static_cast<ScreenFactory*>(installed.value<void*>());
    }
    if (Router* router = Router::of(widget)) {
        if (RegisteredScreens* screens = router->screens())
            return *screens;
    }
    static NoScreens none;
    return none;
}

void installScreens(QWidget* root, ScreenFactory* screens)
{
    // Null clears the property. The pointer is stored unowned as void*, so the factory must
    // outlive its installation, and the cast back in screensFor() relies on it having been a
    // ScreenFactory*.
    root->setProperty(kScreensProperty, screens ? QVariant::fromValue(static_cast<void*>(screens)) : QVariant());
}

}  // namespace shell
