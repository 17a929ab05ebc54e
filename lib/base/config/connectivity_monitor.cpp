/*
 * Translates Qt's network information into the application's connectivity kinds. Changes of
 * reachability and of transport medium both lead to _report(), which recomputes the list and
 * signals only when it differs from the last one. Without a backend nothing is connected and a
 * query gives an empty list.
 */
#include "base/config/connectivity_monitor.h"

#include <QNetworkInformation>

namespace app {

SystemConnectivityMonitor::SystemConnectivityMonitor(QObject* parent) : ConnectivityMonitor(parent)
{
    if (!QNetworkInformation::loadDefaultBackend())
        return;
    auto* info = QNetworkInformation::instance();
    connect(info, &QNetworkInformation::reachabilityChanged, this, &SystemConnectivityMonitor::_report);
    connect(info, &QNetworkInformation::transportMediumChanged, this, &SystemConnectivityMonitor::_report);
    // Records the starting point, so the first signal is sent for a real change and not for the
    // state found at start-up.
    _last = _current();
}

QCoro::Task<ConnectivityList> SystemConnectivityMonitor::checkConnectivity()
{
    co_return _current();
}

ConnectivityList SystemConnectivityMonitor::_current() const
{
    const auto* info = QNetworkInformation::instance();
    if (!info || info->reachability() == QNetworkInformation::Reachability::Unknown)
        return {};
    // Reachability is tested before the medium: when disconnected, the medium no longer matters.
    // Local, site and online reachability all go on to the medium.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {NetConnect::none};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {NetConnect::ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
        return {NetConnect::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
        return {NetConnect::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {NetConnect::bluetooth};
    default:
        return {NetConnect::other};
    }
}

void SystemConnectivityMonitor::_report()
{
    const ConnectivityList now = _current();
    if (now == _last)
        return;
    // One network switch can raise both Qt signals; storing the list before emitting makes the
    // second call find no difference.
    _last = now;
    Q_EMIT connectivityChanged(now);
}

}  // namespace app
