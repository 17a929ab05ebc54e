#pragma once

// The proxy factory of the transport's access manager: the application's proxy
// for every request, except to the origin of a running exchange whose policy says
// direct. Qt asks it when it opens a connection, on any thread.

#include <QHash>
#include <QMutex>
#include <QNetworkProxyFactory>
#include <QString>
#include <QUrl>

namespace client {

class ProxyChoice final : public QNetworkProxyFactory {
public:
    // Counted: an origin stays direct until as many releases as calls.
    void goDirect(const QUrl& url);
    void release(const QUrl& url);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

private:
    QMutex _mutex;
    QHash<QString, int> _direct;  // "scheme://host:port" -> running exchanges
};

}  // namespace client
