/*
 * Checks a picked file by extension, reported size and path, and turns it into a draft holding its
 * Base64 text. The reading coroutine runs encodeFileBase64 on a pool thread and awaits its result;
 * that function reports failures as fields, and the coroutine turns them into exceptions. The size
 * is tested twice, as the picker reported it and again on the bytes read, since the file can
 * change in between.
 */
#include "view_models/workorder/workorder_attachment.h"

#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

#include <qcoro/qcorofuture.h>

namespace client {

namespace {

// A multiple of 3, so the pieces' Base64 texts join without padding between them.
constexpr qint64 kPieceBytes = 3 * 1024 * 1024;

}  // namespace

const QStringList& workorderAttachmentExtensions()
{
    static const QStringList kExtensions{
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("avi"),
        QStringLiteral("mkv"), QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aac"),
        QStringLiteral("m4a"), QStringLiteral("ogg"), QStringLiteral("pdf"), QStringLiteral("doc"),
        QStringLiteral("docx"), QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ppt"),
        QStringLiteral("pptx"), QStringLiteral("txt"), QStringLiteral("csv"),
    };
    return kExtensions;
}

QString workorderAttachmentExtension(const QString& fileName)
{
    // "a.tar.GZ" gives "gz"; ".pdf" has its dot at index 0 and gives "", as does a name that ends
    // in its dot.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return fileName.mid(dot + 1).toLower();
}

cloud::WorkorderAttachmentRequest WorkorderAttachmentDraft::toRequest() const
{
    return cloud::WorkorderAttachmentRequest{fileName, contentBase64};
}

AttachmentCheck checkWorkorderAttachment(const PickedFile& file)
{
    if (!workorderAttachmentExtensions().contains(workorderAttachmentExtension(file.name)))
        return AttachmentCheck::unsupportedType;
    if (file.size > kWorkorderAttachmentMaxBytes)
        return AttachmentCheck::tooLarge;
    if (file.path.isEmpty())
        return AttachmentCheck::noPath;
    return AttachmentCheck::accepted;
}

EncodedFile encodeFileBase64(const QString& path, qint64 maxBytes)
{
    EncodedFile out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = file.errorString();
        return out;
    }
    const qint64 expected = std::min(file.size(), maxBytes);
    // Four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
    // Reserving up front keeps the growing text from being reallocated piece by piece.
    out.base64.reserve(qsizetype((std::max<qint64>(expected, 0) + 2) / 3 * 4));
    QByteArray piece;
    while (true) {
        piece = file.read(kPieceBytes);
        // An empty piece means the end of the file or a failed read; the error test after the loop
        // tells the two apart.
        if (piece.isEmpty())
            break;
        out.bytesRead += piece.size();
        // Tested before the piece is encoded, so exactly maxBytes still passes. Past the limit the
        // text gathered so far is released, not returned cut short.
        if (out.bytesRead > maxBytes) {
            out.tooLarge = true;
            out.base64.clear();
            out.base64.squeeze();
            return out;
        }
        out.base64.append(piece.toBase64());
    }
    if (file.error() != QFileDevice::NoError)
        out.error = file.errorString();
    return out;
}

QCoro::Task<WorkorderAttachmentDraft> readWorkorderAttachment(PickedFile file, qint64 maxBytes)
{
    const QString path = file.path;
    // The lambda owns copies of its inputs, and the shared_ptr keeps the large text from being
    // copied out of the future.
    QFuture<std::shared_ptr<EncodedFile>> reading = QtConcurrent::run(
        [path, maxBytes] { return std::make_shared<EncodedFile>(encodeFileBase64(path, maxBytes)); });
    const std::shared_ptr<EncodedFile> encoded = co_await reading;
    if (!encoded->error.isEmpty())
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, encoded->error).toStdString());
    if (encoded->tooLarge)
        throw AttachmentTooLarge();
    WorkorderAttachmentDraft draft;
    draft.fileName = file.name;
    draft.size = encoded->bytesRead;
    draft.contentBase64 = std::move(encoded->base64);
    co_return draft;
}

}  // namespace client
