/*
 * Keeps a count of direct exchanges per origin and answers proxy queries from it; goDirect() and
 * release() must come in pairs for the same origin.
 */
#include "base/net/proxy_choice.h"

#include <QMutexLocker>

namespace client {
namespace {

QString origin(const QUrl& url)
{
    // A missing port becomes 443 or 80, so https with and without :443 share one count.
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

}  // namespace

void ProxyChoice::goDirect(const QUrl& url)
{
    const QMutexLocker lock(&_mutex);
    ++_direct[origin(url)];
}

void ProxyChoice::release(const QUrl& url)
{
    const QMutexLocker lock(&_mutex);
    const QString key = origin(url);
    if (--_direct[key] <= 0)
        _direct.remove(key);
}

QList<QNetworkProxy> ProxyChoice::queryProxy(const QNetworkProxyQuery& query)
{
    {
        const QMutexLocker lock(&_mutex);
        if (_direct.contains(origin(query.url())))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
    // The mutex is released by now, so a slow proxy lookup blocks no exchange.
    return QNetworkProxyFactory::proxyForQuery(query);
}

}  // namespace client
