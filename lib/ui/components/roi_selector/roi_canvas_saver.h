#pragma once

// Save Image: a drawn layer captured at device pixel ratio 1 as a PNG file
// "canvas_<instrument id>_<ms since the epoch>.png" in a folder, written to a temp
// file and renamed, so a failed write leaves nothing behind.

#include <QString>

#include <optional>

class QWidget;

namespace client {

inline constexpr const char* kNoImageData = "Failed to get image data";

struct CanvasSaveResult {
    std::optional<QString> path;  // set on success
    QString error;                // otherwise
};

// The id becomes one safe name segment. No layer (the tiled view) or a capture
// without bytes fails with kNoImageData; the folder is made when missing.
[[nodiscard]] CanvasSaveResult saveCanvasPng(QWidget* layer, const QString& folder, const QString& deviceId,
                                             qint64 msSinceEpoch);

}  // namespace client
