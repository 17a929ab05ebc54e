/*
 * Saves the attachment of a work-order event under the documents folder and later opens it through
 * the launcher. Saving makes the folder first, then downloads into it, passing a fallback name
 * built from the event id and the clock. The extension list that limits what can be picked also
 * decides here whether the saved file or just its folder is opened.
 */
#include "view_models/workorder/workorder_attachment_save.h"

#include "base/clock.h"
#include "base/safe_path.h"
#include "cloud/service/workorder_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "services/url_launcher.h"
#include "view_models/workorder/workorder_attachment.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <stdexcept>

namespace client {

QString workorderAttachmentsFolder(const QString& documents)
{
    return QDir(documents).filePath(QStringLiteral("workorder_attachments"));
}

QString workorderAttachmentFallbackName(const QString& eventId, qint64 nowMs)
{
    return safePathSegment(eventId.trimmed()).value_or(QStringLiteral("attachment")) + QLatin1Char('-')
        + QString::number(nowMs);
}

bool opensWorkorderAttachment(const QString& path)
{
    const QString extension = workorderAttachmentExtension(QFileInfo(path).fileName());
    return !extension.isEmpty() && workorderAttachmentExtensions().contains(extension);
}

QString withoutUrlQueries(const QString& text)
{
    // The first group keeps the address up to its first ? or #; what follows is dropped up to
    // whitespace, a quote or an angle bracket. An address ending in "/b?x=1#y" is left ending in
    // "/b".
    static const QRegularExpression address(QStringLiteral(R"((https?://[^\s?#"'<>]*)[?#][^\s"'<>]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    return out.replace(address, QStringLiteral("\\1"));
}

// The services are held by reference across the download, so they must outlive the task; the id
// and the event are the coroutine's own copies.
QCoro::Task<QString> saveWorkorderAttachment(AppServices& services, QString workorderId, cloud::WorkorderEvent event)
{
    const QString folder = workorderAttachmentsFolder(services.roots().documents);
    // mkpath also succeeds when the folder already exists, so later saves pass here too.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + folder.toStdString());
    std::optional<QString> eventName;
    if (event.attachment)
        eventName = event.attachment->fileName;
    const QString fallback = workorderAttachmentFallbackName(event.id, services.clock().nowMs());
    const cloud::WorkorderAttachmentFile file = co_await services.cloud().getWorkorderService().downloadAttachment(
        std::move(workorderId), event.id, services.transport(), services.network(), folder, std::move(eventName),
        fallback);
    co_return file.filePath;
}

void openSavedWorkorderAttachment(UrlLauncher& launcher, const QString& path)
{
    const QString target = opensWorkorderAttachment(path) ? path : QFileInfo(path).absolutePath();
    (void)launcher.launch(QUrl::fromLocalFile(target));
}

}  // namespace client
