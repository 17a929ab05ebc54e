#pragma once

// The instrument's video page, and the stream setting it plays.

#include "ui/shell/route.h"

#include <QString>

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> videoRoutes(AppServices& services);

// The device-video stream setting: its preference key, and its default, an address on
// the instrument hotspot.
inline constexpr const char* kVideoStreamKey = "device-video-stream";
[[nodiscard]] QString defaultVideoStreamUrl(const QString& hotspotHost);

// The stored stream, else the default on the current hotspot host.
[[nodiscard]] QString videoStreamUrl(AppServices& services);

}  // namespace client
