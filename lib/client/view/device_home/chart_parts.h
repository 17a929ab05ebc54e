#pragma once

// The chart state holder and the two live-data services of an open instrument, as
// the connection set makes them. Stand-ins with the same construction and closing
// until their own classes land; then this header only includes those.

#include <QObject>

namespace client {

class AppServices;
class TargetBloc;
class WebSocketBloc;

class MeasurementChartBloc final : public QObject {
    Q_OBJECT
public:
    explicit MeasurementChartBloc(AppServices&, QObject* parent = nullptr) : QObject(parent) {}
    void close() {}
};

class MeasurementWebSocketService final {
public:
    MeasurementWebSocketService(MeasurementChartBloc&, WebSocketBloc&) {}
    void dispose() {}
};

class TargetWebSocketService final {
public:
    TargetWebSocketService(TargetBloc&, WebSocketBloc&) {}
    void dispose() {}
};

}  // namespace client
