#pragma once

// Reading the picture of a live picture message: standard padded Base64, then the
// first frame of the image in it (JPEG from the instrument; any format Qt reads).
// Decoding keeps QImageReader's allocation limit, so a small message that claims a
// huge picture fails instead of taking the memory.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

namespace client {

class PictureDecodeError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DecodedPicture {
    QByteArray bytes;  // the file's content, as received
    QImage image;
};

// Throws PictureDecodeError for an empty text, text that is not strict Base64 (only
// the standard alphabet, "=" padding to a multiple of four, nothing else), and bytes
// that are no picture. Safe on any thread.
[[nodiscard]] DecodedPicture decodePictureMessage(const QString& base64);

}  // namespace client
