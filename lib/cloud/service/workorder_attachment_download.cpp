/*
 * Checks an attachment's address and picks the name to save it under, without touching the network
 * or the disk. An unusable address gives none, while an unusable name just passes the turn to the
 * next candidate.
 */
#include "cloud/service/workorder_attachment_download.h"

#include "base/safe_path.h"

#include <algorithm>

namespace cloud {

bool isAllowedAttachmentUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

std::optional<QUrl> attachmentDownloadUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!isAllowedAttachmentUrl(url))
        return std::nullopt;
    return url;
}

QString attachmentFileName(const QList<std::optional<QString>>& names, const QString& fallback)
{
    for (const std::optional<QString>& name : names) {
        if (!name)
            continue;
        // lastIndexOf gives -1 for an absent separator, so a plain name is kept whole from 0; in
        // "C:\docs/a.pdf" the later separator, at 7, leaves "a.pdf".
        const qsizetype cut = std::max(name->lastIndexOf(QLatin1Char('/')), name->lastIndexOf(QLatin1Char('\\')));
        const QString base = name->mid(cut + 1).trimmed();
        const bool control = std::any_of(base.cbegin(), base.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
        if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..") || control)
            continue;
        return client::safeFileName(base);
    }
    return client::safeFileName(fallback);
}

}  // namespace cloud
