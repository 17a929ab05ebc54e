#pragma once

// The boundary between the runner and the App library. The runner loads the library
// by absolute path, resolves kAppEntryPoint and calls it once with its host.

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace shell {

// The platform services the runner registered, by name, in registration order.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    // nullptr when the service is absent or only its registrar was asked for.
    [[nodiscard]] virtual QObject* service(const QString& name) const = 0;
    [[nodiscard]] virtual QStringList names() const = 0;
};

struct AppHost {
    QWidget* window = nullptr;   // the main window
    QWidget* content = nullptr;  // the window's content view; the App fills it
    PlatformServices* services = nullptr;
    // The program's options for the App; a release runner hands none.
    QStringList arguments;
};

inline constexpr const char* kAppEntryPoint = "quorvane_app_main";
using AppEntryFunction = int (*)(AppHost*);

}  // namespace shell

extern "C" int quorvane_app_main(shell::AppHost* host);
