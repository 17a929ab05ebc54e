#include "ui/starter/app_entry.h"

#include "ui/starter/app_starter.h"
#include "ui/starter/open_option.h"

#include <cstdio>

extern "C" Q_DECL_EXPORT int quorvane_app_main(shell::AppHost* host)
{
    if (!host || !host->content)
        return 1;
    shell::AppStarterOptions options;
    QString refused;
    options.openScreen = shell::parseOpenOption(host->arguments, &refused);
    if (!refused.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(refused));
    // Parented to the content view: it lives as long as the window.
    auto* starter = new shell::AppStarter(host->window, host->content, std::move(options));
    starter->run();
    return 0;
}
