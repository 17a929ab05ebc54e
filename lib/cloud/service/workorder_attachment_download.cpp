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

QString attachmentFileName(const std::optional<QString>& serverName, const QString& fallback)
{
    if (!serverName)
        return client::safeFileName(fallback);
    QString base = *serverName;
    const qsizetype cut = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    base = base.mid(cut + 1).trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return client::safeFileName(fallback);
    return client::safeFileName(base);
}

}  // namespace cloud
