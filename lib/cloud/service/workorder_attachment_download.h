#pragma once

// The checks around fetching a work-order attachment. The address comes from the
// platform and the bytes from whatever host it names, so: only http and https (for
// the first address and for every redirect), no platform token on the request, a
// cap on the size, and a file name that stays one plain name inside its folder.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace cloud {

// The most bytes an attachment may have.
inline constexpr qint64 kAttachmentMaxBytes = 64LL * 1024 * 1024;

// The address to fetch: an absolute http or https URL with a host, read strictly;
// none for anything else (an empty address, a relative one, file:, data:, ftp:, …).
[[nodiscard]] std::optional<QUrl> attachmentDownloadUrl(const QString& text);
// True when a fetch may follow or start at `url`: http or https with a host.
[[nodiscard]] bool isAllowedAttachmentUrl(const QUrl& url);

// The name to save under: the first of `names` whose last part after any "/" or "\"
// is a usable base (not "", "." or "..", no control character), made safe by
// client::safeFileName; `fallback`, made safe the same way, when none is.
[[nodiscard]] QString attachmentFileName(const QList<std::optional<QString>>& names,
                                         const QString& fallback = QStringLiteral("attachment"));

}  // namespace cloud
