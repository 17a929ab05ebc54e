#pragma once

// One file picked for a work order: the accepted kinds and size, and the read that
// turns it into a WorkorderAttachmentDraft. Widget-free: the screens' picker hands a
// PickedFile in and shows what the check says.

#include "base/picked_file.h"
#include "cloud/model/workorder_requests.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace client {

// 200 × 1024 × 1024, that size included.
inline constexpr qint64 kWorkorderAttachmentMaxBytes = 209'715'200;

// The 23 accepted extensions, lower case.
[[nodiscard]] const QStringList& workorderAttachmentExtensions();
// The part of the name after its last dot, lower-cased; "" without a dot or when the
// only dot leads the name.
[[nodiscard]] QString workorderAttachmentExtension(const QString& fileName);

// Immutable once made.
struct WorkorderAttachmentDraft {
    QString fileName;          // as the picker named it, no folder
    qint64 size = 0;           // the bytes actually read
    QByteArray contentBase64;  // standard Base64, padded, no line breaks

    bool operator==(const WorkorderAttachmentDraft&) const = default;
    // The same name and content; the size is not sent.
    [[nodiscard]] cloud::WorkorderAttachmentRequest toRequest() const;
};

enum class AttachmentCheck { accepted, unsupportedType, tooLarge, noPath };

// The type first, then the reported size, then the path.
[[nodiscard]] AttachmentCheck checkWorkorderAttachment(const PickedFile& file);

// The file grew past the limit after it was picked.
class AttachmentTooLarge final : public std::runtime_error {
public:
    AttachmentTooLarge() : std::runtime_error("attachment exceeds the size limit") {}
};

// Reads the file off the UI thread, encoding as it reads so the bytes and their text
// are never both held whole. Raises AttachmentTooLarge past `maxBytes` read, and a
// std::runtime_error naming the file when it cannot be read.
[[nodiscard]] QCoro::Task<WorkorderAttachmentDraft> readWorkorderAttachment(
    PickedFile file, qint64 maxBytes = kWorkorderAttachmentMaxBytes);

// The Base64 text of the file at `path`, read and encoded in pieces; at most
// `maxBytes` are read (`tooLarge` set when the file holds more). Runs on any thread.
struct EncodedFile {
    QByteArray base64;
    qint64 bytesRead = 0;
    bool tooLarge = false;
    QString error;  // set when the file could not be read
};
[[nodiscard]] EncodedFile encodeFileBase64(const QString& path, qint64 maxBytes);

}  // namespace client
