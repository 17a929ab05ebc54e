#pragma once

// Feeds the chart holder from the connection holder's live stream: displacement
// readings go to the chart; each environment reading is stored in the instrument's
// environment store (not waited for) and goes to the chart. Other kinds are
// ignored. Both holders outlive the service; dispose() (or destruction) stops it.
// UI thread only.

#include "instrument/live/web_socket_message.h"

#include <QMetaObject>

namespace client {

class MeasurementChartBloc;
class WebSocketBloc;

class MeasurementWebSocketService final {
public:
    MeasurementWebSocketService(MeasurementChartBloc& chart, WebSocketBloc& connection);
    ~MeasurementWebSocketService();
    MeasurementWebSocketService(const MeasurementWebSocketService&) = delete;
    MeasurementWebSocketService& operator=(const MeasurementWebSocketService&) = delete;

    // Idempotent; afterwards nothing reaches the chart or the store.
    void dispose();

private:
    void _onMessage(const WebSocketMessage& message);

    WebSocketBloc& _connection;
    MeasurementChartBloc& _chart;
    QMetaObject::Connection _subscription;
};

}  // namespace client
