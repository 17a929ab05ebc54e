#pragma once

// The T8L screens' picture refreshes after an operation that changes what the
// cameras see. The timers hang on the RPC client, not on a screen: they still fire
// after the screen closed and never touch it.

#include <QList>

#include <functional>

namespace client {

class Clock;
class WyApiClient;
struct WyDeviceState;

namespace t8l {

inline constexpr qint64 kPictureDelayMs = 1500;

// The model's camera count, 2 while the holder has no attribute set.
[[nodiscard]] int cameraCountOrTwo(const WyDeviceState& state);

// After `delayMs`, asks for the latest picture of each camera, all at once.
void requestPicturesLater(WyApiClient& api, Clock& clock, qint64 delayMs, QList<int> cameras);
// Cameras 0 to count - 1.
void requestAllPicturesLater(WyApiClient& api, Clock& clock, qint64 delayMs, int count);
// Cameras 0 to count() - 1, counted when the time is up.
void requestAllPicturesLater(WyApiClient& api, Clock& clock, qint64 delayMs, std::function<int()> count);

}  // namespace t8l
}  // namespace client
