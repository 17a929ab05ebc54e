#pragma once

// The broadcast stream of one live socket: messages, errors, then one end. Every
// listener connected at the moment hears each event, synchronously, in the order
// they were added. Once closed, the stream stays closed: later messages and errors
// are dropped, so nothing reaches a listener after its socket is disposed.
// UI thread only.

#include "instrument/live/web_socket_message.h"

#include <QObject>
#include <QString>

namespace client {

class WebSocketMessageStream final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void add(const WebSocketMessage& message);
    void addError(const QString& error);
    // Sends ended() once; later calls do nothing.
    void close();
    [[nodiscard]] bool isClosed() const { return _closed; }

Q_SIGNALS:
    void messageAdded(const client::WebSocketMessage& message);
    void errorAdded(const QString& error);
    void ended();

private:
    bool _closed = false;
};

}  // namespace client
