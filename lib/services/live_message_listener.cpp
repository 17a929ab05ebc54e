/*
 * Connects a handler to the live message stream and logs when that fails.
 */
#include "services/live_message_listener.h"

#include "base/log.h"
#include "state/web_socket_bloc.h"

namespace client {

QMetaObject::Connection listenToLiveMessages(WebSocketBloc& connection,
                                             std::function<void(const WebSocketMessage&)> onMessage)
{
    WebSocketMessageStream& stream = connection.messageStream();
    // The stream is both sender and context, so destroying it ends the connection; whatever the
    // handler captures needs its own disconnect.
    QMetaObject::Connection listening =
        QObject::connect(&stream, &WebSocketMessageStream::messageAdded, &stream, std::move(onMessage));
    if (!listening)
        errorLog(QStringLiteral("无法监听websocket事件: the message stream refused the listener"));
    return listening;
}

}  // namespace client
