#include "ui/starter/app_entry.h"

#include "ui/starter/app_starter.h"

extern "C" Q_DECL_EXPORT int quorvane_app_main(shell::AppHost* host)
{
    if (!host || !host->content)
        return 1;
    // Parented to the content view: it lives as long as the window.
    auto* starter = new shell::AppStarter(host->window, host->content);
    starter->run();
    return 0;
}
