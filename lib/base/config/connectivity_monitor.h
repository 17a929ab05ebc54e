#pragma once

// The platform's connectivity monitor: one direct query and a stream of changes.

#include "base/config/app_config.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

namespace app {

using ConnectivityList = QList<NetConnect>;

class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The current kinds, first the one in use; empty when the platform cannot tell.
    [[nodiscard]] virtual QCoro::Task<ConnectivityList> checkConnectivity() = 0;

Q_SIGNALS:
    // Never twice in a row with the same list.
    void connectivityChanged(const app::ConnectivityList& kinds);
};

// Backed by QNetworkInformation; reports nothing where no backend is available.
class SystemConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit SystemConnectivityMonitor(QObject* parent = nullptr);

    [[nodiscard]] QCoro::Task<ConnectivityList> checkConnectivity() override;

private:
    [[nodiscard]] ConnectivityList _current() const;
    void _report();

    ConnectivityList _last;
};

}  // namespace app
