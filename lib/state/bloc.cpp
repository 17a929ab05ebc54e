/*
 * Announces the close once, drops and logs events that arrive later, and gives log lines readable
 * event names.
 */
#include "state/bloc.h"

#include "base/async.h"
#include "base/log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace client {

void BlocBase::close()
{
    if (_closed)
        return;
    // Set before the signal, so a slot that calls close() again returns at the check above.
    _closed = true;
    Q_EMIT closed();
}

bool BlocBase::_accepts(const std::type_info& event) const
{
    if (!_closed)
        return true;
    debugLog(QStringLiteral("%1 added after close, dropped: %2")
                 .arg(QString::fromUtf8(metaObject()->className()), _eventName(event)));
    return false;
}

void BlocBase::_start(QCoro::Task<> handler, const std::type_info& event)
{
    launch(std::move(handler), _eventName(event));
}

QString BlocBase::_eventName(const std::type_info& event)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(event.name(), nullptr, nullptr, &status), std::free);
    QString text = status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromUtf8(event.name());
    // "client::RequestTargets" gives "RequestTargets"; without a colon lastIndexOf is -1, so
    // mid(0) keeps the whole text.
    return text.mid(text.lastIndexOf(QLatin1Char(':')) + 1);
}

}  // namespace client
