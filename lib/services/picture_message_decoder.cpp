/*
 * Turns the Base64 text of live picture messages into images in two stages: a short look at the
 * header in the stream's own signal, then a full decode on a single worker thread. Both stages go
 * through strictBase64, so they refuse malformed text by the same rules. The worker emits nothing
 * itself; it posts its result back to the decoder's thread, where the signals are raised.
 */
#include "services/picture_message_decoder.h"

#include "instrument/live/web_socket_message_stream.h"

#include <QBuffer>
#include <QImageReader>
#include <QMetaMethod>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <variant>

namespace client {
namespace {

// Enough Base64 for the signature of every format Qt reads (48 bytes).
constexpr qsizetype kHeaderChars = 64;

QByteArray strictBase64(const QString& base64)
{
    if (base64.isEmpty())
        throw PictureDecodeError("the picture text is empty");
    // A text of 10 characters leaves 2 over and is refused here, before any decoding.
    if (base64.size() % 4 != 0)
        throw PictureDecodeError("the picture text is not padded Base64");
    auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::Base64Encoding |
                                                                          QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns characters beyond Latin-1 into '?', which the strict decoder refuses.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        throw PictureDecodeError("the picture text is not valid Base64");
    if (decoded.decoded.isEmpty())
        throw PictureDecodeError("the picture text holds no bytes");
    // A member of a local is not moved implicitly on return; without std::move the bytes would be
    // copied.
    return std::move(decoded.decoded);
}

}  // namespace

DecodedPicture decodePictureMessage(const QString& base64)
{
    DecodedPicture picture;
    picture.bytes = strictBase64(base64);
    // The buffer works on picture.bytes in place, so the bytes must stay unmoved and unchanged
    // while the reader is in use.
    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    picture.image = reader.read();
    if (picture.image.isNull())
        throw PictureDecodeError("the bytes are no picture: " + reader.errorString().toStdString());
    return picture;
}

void checkPictureHeader(const QString& base64)
{
    // Whole quads only, so "=" can only stand at the very end.
    if (base64.size() % 4 != 0)
        throw PictureDecodeError(base64.isEmpty() ? "the picture text is empty"
                                                  : "the picture text is not padded Base64");
    // A text of 100 characters is cut to its first 64, which are 16 whole quads; a shorter one is
    // taken whole. Bad characters past the cut are found only by decodePictureMessage.
    QByteArray head = strictBase64(base64.left(kHeaderChars));
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    if (QImageReader::imageFormat(&buffer).isEmpty())
        throw PictureDecodeError("the bytes are no picture: no image format begins there");
}

PictureMessageDecoder& PictureMessageDecoder::of(WebSocketMessageStream& stream)
{
    // The parent-child link is the only record of a stream's decoder, so a second call finds the
    // first one's object instead of connecting twice.
    if (auto* made = stream.findChild<PictureMessageDecoder*>(QString(), Qt::FindDirectChildrenOnly))
        return *made;
    return *new PictureMessageDecoder(stream);
}

PictureMessageDecoder::PictureMessageDecoder(WebSocketMessageStream& stream) : QObject(&stream)
{
    // One at a time keeps the messages' order.
    _pool.setMaxThreadCount(1);
    _pool.setObjectName(QStringLiteral("picture-decoder"));
    connect(&stream, &WebSocketMessageStream::messageAdded, this, [this](const WebSocketMessage& message) {
        if (const auto* picture = std::get_if<ImageDataMessage>(&message))
            _onPicture(*picture);
    });
}

// Results posted but not yet delivered are dropped with the object, so the last pictures may bring
// no signal.
PictureMessageDecoder::~PictureMessageDecoder()
{
    // The worker posts back to this object: it must be done before the object goes.
    _pool.waitForDone();
}

void PictureMessageDecoder::_onPicture(const ImageDataMessage& message)
{
    // Only pictureDecoded counts: a listener of pictureFailed alone gets nothing.
    if (!isSignalConnected(QMetaMethod::fromSignal(&PictureMessageDecoder::pictureDecoded)))
        return;
    // Copied, like the text in the capture below, because the task may run after `message` is
    // gone.
    const qint64 cameraId = message.cameraId;
    try {
        checkPictureHeader(message.base64);
    } catch (const PictureDecodeError& e) {
        // Emitted straight away, so this failure can overtake the results of earlier messages
        // still on the worker.
        Q_EMIT pictureFailed(cameraId, QString::fromUtf8(e.what()));
        return;
    }
    (void)QtConcurrent::run(&_pool, [this, cameraId, base64 = message.base64] {
        std::variant<PushedPicture, QString> result;
        try {
            DecodedPicture decoded = decodePictureMessage(base64);
            result = PushedPicture{cameraId, std::move(decoded.bytes), std::move(decoded.image)};
        } catch (const std::exception& e) {
            // Uncaught, the error would stay in the discarded future and the listener would hear
            // nothing of this picture.
            result = QString::fromUtf8(e.what());
        }
        // Queued to this object's thread; the destructor waits for this task first.
        QMetaObject::invokeMethod(
            this,
            [this, cameraId, result = std::move(result)] {
                if (const auto* picture = std::get_if<PushedPicture>(&result))
                    Q_EMIT pictureDecoded(*picture);
                else
                    Q_EMIT pictureFailed(cameraId, std::get<QString>(result));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace client
