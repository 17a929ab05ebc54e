#pragma once

// The two folders the app writes into. Tests hand in temporary ones.

#include <QString>

namespace client {

struct AppRoots {
    QString appSupport;  // the platform's app-data folder
    QString documents;   // an app-owned "Quorvane" folder under the user's Documents

    bool operator==(const AppRoots&) const = default;

    [[nodiscard]] static AppRoots standard();
};

}  // namespace client
