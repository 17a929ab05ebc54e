/*
 * Takes both folders from QStandardPaths without creating them; the app-data path depends on the
 * application's name.
 */
#include "base/app_roots.h"

#include <QStandardPaths>

namespace client {

AppRoots AppRoots::standard()
{
    return AppRoots{
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Quorvane"),
    };
}

}  // namespace client
