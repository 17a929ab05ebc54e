#pragma once

// A comment's attachment saved into "workorder_attachments" of the documents folder
// and handed to the desktop: a file of an accepted kind is opened, any other file
// only has its folder shown, so nothing downloaded is started by a click on it.

#include "cloud/model/workorder_event.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace client {

class AppServices;
class UrlLauncher;

// <documents>/workorder_attachments; nothing is created.
[[nodiscard]] QString workorderAttachmentsFolder(const QString& documents);

// "<eventId>-<ms>", the event id as one safe segment ("attachment" for an id that
// cannot be one).
[[nodiscard]] QString workorderAttachmentFallbackName(const QString& eventId, qint64 nowMs);

// True for the 23 accepted extensions.
[[nodiscard]] bool opensWorkorderAttachment(const QString& path);

// `text` with the query and fragment of every http(s) address cut: a download
// address may carry a signature, which stays out of the log.
[[nodiscard]] QString withoutUrlQueries(const QString& text);

// Creates the folder with its parents, then downloads the event's attachment of the
// work order into it, named by the event's name, the platform's, then the fallback.
// The saved path; the failures of the service, or a std::runtime_error when the
// folder cannot be made, raise.
[[nodiscard]] QCoro::Task<QString> saveWorkorderAttachment(AppServices& services, QString workorderId,
                                                           cloud::WorkorderEvent event);

// Opens the saved file, or shows its folder for a kind that is not accepted; the
// launcher's answer is not looked at.
void openSavedWorkorderAttachment(UrlLauncher& launcher, const QString& path);

}  // namespace client
