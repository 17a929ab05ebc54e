#pragma once

// Save Image's capture: the drawn layer at device pixel ratio 1, taken on the UI
// thread; the picture writer encodes and stores it off that thread
// (PictureFileWriter::writeCanvas).

#include <QImage>

#include <optional>

class QWidget;

namespace client {

// None without a layer (the tiled view has none) or for an empty one.
[[nodiscard]] std::optional<QImage> captureCanvas(QWidget* layer);

}  // namespace client
