#pragma once

// What the sub-pages and panels opened from an instrument's home screen find around
// them: the run's services and the three holders the home screen lends. They use
// them while shown and never close them; the home screen outlives what it opens.

namespace client {

class AppServices;
class TargetBloc;
class WebSocketBloc;
class WyDeviceBloc;

struct DeviceScope {
    AppServices& services;
    WyDeviceBloc& device;
    TargetBloc& targets;
    WebSocketBloc& connection;
};

}  // namespace client
