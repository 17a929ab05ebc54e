/*
 * Reads the effective user and two environment variables into a plain record, from which the
 * refusal text is decided.
 */
#include "ui/pages/login/web_engine_setup.h"

#include "base/l10n/gen/app_l10n.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <unistd.h>

namespace client {

WebEngineProcess WebEngineProcess::current()
{
    WebEngineProcess process;
    process.runsAsRoot = ::geteuid() == 0;
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // A variable that is set but empty does not count, and the flag must be a whole
    // blank-separated word.
    process.sandboxTurnedOff = !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")
        || flags.split(' ').contains(QByteArrayLiteral("--no-sandbox"));
    return process;
}

std::optional<QString> webViewRefusal(const WebEngineProcess& process)
{
    if (process.runsAsRoot && !process.sandboxTurnedOff)
        return l10n::AppL10n::of().loginRefusedAsRoot();
    return std::nullopt;
}

}  // namespace client
