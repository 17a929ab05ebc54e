#pragma once

// The development runner's "--open <screen> [inputs as JSON]": the screen is pushed by
// name once the start-up has gone on, so a screen can be tried before the screens that
// lead to it exist.

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

class Router;

struct OpenScreen {
    QString name;
    client::Json inputs = client::Json::object();
};

// None without the option; with a malformed one none, and `refused` says why.
[[nodiscard]] std::optional<OpenScreen> parseOpenOption(const QStringList& arguments, QString* refused);

// Pushes the screen over the router's current page.
void openNamedScreen(Router& router, const OpenScreen& screen);

}  // namespace shell
