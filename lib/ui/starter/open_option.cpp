/*
 * Turns the option into a screen name with JSON inputs, then opens that screen through the factory
 * found for the router's current page.
 */
#include "ui/starter/open_option.h"

#include "base/async.h"
#include "base/log.h"
#include "ui/shell/router.h"
#include "ui/shell/screen_factory.h"

namespace shell {

std::optional<OpenScreen> parseOpenOption(const QStringList& arguments, QString* refused)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--open"));
    // refused stays untouched here, which is how a caller tells an absent option from a malformed
    // one.
    if (at < 0)
        return std::nullopt;
    // Another option is no name, so "--open --b" is refused.
    if (at + 1 >= arguments.size() || arguments[at + 1].startsWith(QLatin1String("--"))) {
        *refused = QStringLiteral("--open wants a screen name");
        return std::nullopt;
    }
    OpenScreen screen{arguments[at + 1]};
    // A further option ends the inputs: "--open a --b" leaves the default empty object.
    if (at + 2 < arguments.size() && !arguments[at + 2].startsWith(QLatin1String("--"))) {
        const auto inputs = client::json::tryParse(arguments[at + 2].toUtf8());
        if (!inputs || !inputs->is_object()) {
            *refused = QStringLiteral("--open %1: the inputs are no JSON object").arg(screen.name);
            return std::nullopt;
        }
        screen.inputs = *inputs;
    }
    return screen;
}

void openNamedScreen(Router& router, const OpenScreen& screen)
{
    ScreenFactory& screens = screensFor(router.currentPage());
    ScreenInputs inputs;
    inputs.json = screen.inputs;
    client::launch(screens.open(router.currentPage(), screen.name, std::move(inputs)),
                   QStringLiteral("--open ") + screen.name);
}

}  // namespace shell
