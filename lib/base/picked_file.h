#pragma once

// What a file picker reports of the one file chosen: its name (no folder), its path
// ("" when it has none in the file system) and the size it reports. The file may
// change after it was picked; readers check again.

#include <QString>

namespace client {

struct PickedFile {
    QString name;
    QString path;
    qint64 size = 0;
};

}  // namespace client
