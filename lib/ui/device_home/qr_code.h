#pragma once

// QR codes (ISO/IEC 18004) through libqrencode: version chosen for the text, error
// correction level L, black modules on white.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace client {

struct QrMatrix {
    int size = 0;               // modules per side
    std::vector<bool> dark;     // size × size, row by row
    [[nodiscard]] bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

// None when the text does not fit a QR code or the encoder fails.
[[nodiscard]] std::optional<QrMatrix> encodeQr(const QString& text);

// The code of `text` drawn `side` pixels square, with `margin` pixels of white
// around it; a null image when it cannot be encoded.
[[nodiscard]] QImage qrImage(const QString& text, int side, int margin);

}  // namespace client
