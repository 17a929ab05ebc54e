/*
 * Passes messages and errors on to listeners as signals until the stream is closed.
 */
#include "instrument/live/web_socket_message_stream.h"

namespace client {

void WebSocketMessageStream::add(const WebSocketMessage& message)
{
    if (!_closed)
        Q_EMIT messageAdded(message);
}

void WebSocketMessageStream::addError(const QString& error)
{
    if (!_closed)
        Q_EMIT errorAdded(error);
}

void WebSocketMessageStream::close()
{
    if (_closed)
        return;
    // Set before the signal, so a listener that calls close() or add() from ended() finds the
    // stream already closed.
    _closed = true;
    Q_EMIT ended();
}

}  // namespace client
