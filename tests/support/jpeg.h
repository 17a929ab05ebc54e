#pragma once

// JPEG bytes for the pictures tests and fakes push, as the instrument's camera sends them.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace support {

[[nodiscard]] QByteArray jpegOf(const QImage& image);
// A small picture of one colour.
[[nodiscard]] QByteArray jpeg(QColor colour, QSize size = {64, 48});

}  // namespace support
