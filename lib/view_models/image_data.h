#pragma once

// One camera picture as the ROI canvases receive it from their view-model.

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

namespace client {

struct ImageData final {
    static constexpr const char* kFromWebsocket = "websocket";  // a picture the instrument sent
    static constexpr const char* kPlaceholder = "default";      // the drawn stand-in

    QImage image;  // shared, never changed after it is handed out
    // The camera it belongs to; none in the M7 family, whose pictures carry no camera.
    std::optional<qint64> cameraId;
    QString source;  // kFromWebsocket or kPlaceholder
    // When the view-model produced it (arrival and decoding), local time; not the
    // instrument's capture time.
    QDateTime timestamp;

    [[nodiscard]] bool isPlaceholder() const { return source == QLatin1String(kPlaceholder); }
};

}  // namespace client
