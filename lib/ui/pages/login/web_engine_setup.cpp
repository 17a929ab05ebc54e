#include "ui/pages/login/web_engine_setup.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

namespace client {

void prepareWebEngine()
{
    static const bool prepared = [] {
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
        return true;
    }();
    (void)prepared;
}

}  // namespace client
