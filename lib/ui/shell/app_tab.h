#pragma once

// The main tabs of the navigation, in this order.

#include <QString>

#include <vector>

namespace shell {

enum class AppTab { projectList, wyHome, dataCenter, mine };

[[nodiscard]] QString appTabPath(AppTab tab);
[[nodiscard]] QString appTabLabel(AppTab tab);  // in the active language

// The tabs shown now: all four when logged in, else without the project list.
[[nodiscard]] std::vector<AppTab> deskTabs(bool loggedIn);

// The first "/\w+" of a location: "/settings" for "/settings/version".
[[nodiscard]] QString activePath(const QString& location);

}  // namespace shell
