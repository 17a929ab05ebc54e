/*
 * Subscribes to one WebSocketMessageStream on construction and keeps what it emits, messages and
 * errors in order of arrival and the ends as a count, so a test can drive the stream and then
 * compare the fields, or kinds(), with what it expects.
 */
#pragma once

// Everything one live stream delivered.

#include "instrument/live/web_socket_message_stream.h"

#include <QList>
#include <QStringList>

namespace websocket_test {

struct StreamRecorder {
    explicit StreamRecorder(client::WebSocketMessageStream& stream)
    {
        QObject::connect(&stream, &client::WebSocketMessageStream::messageAdded, &context,
                         [this](const client::WebSocketMessage& m) { messages.append(m); });
        QObject::connect(&stream, &client::WebSocketMessageStream::errorAdded, &context,
                         [this](const QString& e) { errors.append(e); });
        QObject::connect(&stream, &client::WebSocketMessageStream::ended, &context, [this] { ++ends; });
    }

    [[nodiscard]] QStringList kinds() const
    {
        QStringList out;
        for (const auto& m : messages)
            out << client::messageKindName(m);
        return out;
    }

    // Context of the three connections: its destruction cuts them, so a stream that outlives the
    // recorder cannot call a lambda whose captured this is gone.
    QObject context;
    QList<client::WebSocketMessage> messages;
    QStringList errors;
    int ends = 0;
};

}  // namespace websocket_test
