#include "services/picture_message_decoder.h"

#include <QBuffer>
#include <QImageReader>

namespace client {

DecodedPicture decodePictureMessage(const QString& base64)
{
    if (base64.isEmpty())
        throw PictureDecodeError("the picture text is empty");
    if (base64.size() % 4 != 0)
        throw PictureDecodeError("the picture text is not padded Base64");
    auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::Base64Encoding |
                                                                          QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns characters beyond Latin-1 into '?', which the strict decoder refuses.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        throw PictureDecodeError("the picture text is not valid Base64");
    DecodedPicture picture;
    picture.bytes = std::move(decoded.decoded);
    if (picture.bytes.isEmpty())
        throw PictureDecodeError("the picture text holds no bytes");

    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    picture.image = reader.read();
    if (picture.image.isNull())
        throw PictureDecodeError("the bytes are no picture: " + reader.errorString().toStdString());
    return picture;
}

}  // namespace client
