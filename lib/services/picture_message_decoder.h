#pragma once

// Reading the pictures of live picture messages: standard padded Base64, then the
// first frame of the image in it (JPEG from the instrument; any format Qt reads).
// Decoding keeps QImageReader's allocation limit, so a small message that claims a
// huge picture fails instead of taking the memory.
//
// A pushed picture is decoded once for every listener of its stream, on a worker:
// PictureMessageDecoder::of(stream) is that stream's decoder, and its signals come on
// the UI thread.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <stdexcept>

namespace client {

class WebSocketMessageStream;
struct ImageDataMessage;

class PictureDecodeError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DecodedPicture {
    QByteArray bytes;  // the file's content, as received
    QImage image;
};

struct PushedPicture {
    qint64 cameraId = 0;
    QByteArray bytes;  // the file's content, as received
    QImage image;
};

// Throws PictureDecodeError for an empty text, text that is not strict Base64 (only
// the standard alphabet, "=" padding to a multiple of four, nothing else), and bytes
// that are no picture. Safe on any thread.
[[nodiscard]] DecodedPicture decodePictureMessage(const QString& base64);

// The same refusals judged from the text's length and its first bytes only (no image
// format begins there), cheap enough for the UI thread. Throws PictureDecodeError.
void checkPictureHeader(const QString& base64);

// The decoder of one live stream's picture messages. Each message is checked from its
// header at once; a picture that passes is decoded on the decoder's own worker, one at
// a time, and handed out in the order the messages came. It decodes only while
// someone listens to pictureDecoded. Made on the first of() for a stream, it belongs
// to the stream and goes with it, waiting for a decoding under way. UI thread.
class PictureMessageDecoder final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static PictureMessageDecoder& of(WebSocketMessageStream& stream);
    ~PictureMessageDecoder() override;

Q_SIGNALS:
    void pictureDecoded(const client::PushedPicture& picture);
    // The message holds no picture: found at its header (at once, inside the stream's
    // message) or by the decoding (later).
    void pictureFailed(qint64 cameraId, const QString& error);

private:
    explicit PictureMessageDecoder(WebSocketMessageStream& stream);
    void _onPicture(const ImageDataMessage& message);

    QThreadPool _pool;
};

}  // namespace client
