#pragma once

// The platform's work orders (the QevWorkorder object): search, detail, create,
// edit, delete, status changes, references, comments, attachment addresses and the
// users who may be assigned. Every operation is one ZIV call; holds a ZivService,
// which outlives it.
//
// Every failure is a ThingsboardError: those of ZivService::call, and a reply that
// is not a JSON object where a record is expected.

#include "base/network_settings.h"
#include "cloud/model/workorder.h"
#include "cloud/model/workorder_requests.h"
#include "cloud/model/workorder_view.h"
#include "cloud/model/ziv_page_data.h"
#include "cloud/service/workorder_filter.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {
class HttpTransport;
}  // namespace client

namespace cloud {

class ZivService;

// One page of findWorkorders and of findDeptUsers.
inline constexpr int kWorkorderPageSize = 20;

class WorkorderService final {
public:
    explicit WorkorderService(ZivService& ziv) : _ziv(ziv) {}

    // Newest first, kWorkorderPageSize from `offset`.
    [[nodiscard]] QCoro::Task<ZivPageData<WorkorderView>> findWorkorders(WorkorderSearch search, qint64 offset);
    [[nodiscard]] QCoro::Task<WorkorderView> getWorkorderDetail(QString id);
    [[nodiscard]] QCoro::Task<Workorder> setStatus(QString id, WorkorderStatusActionRequest request);
    [[nodiscard]] QCoro::Task<Workorder> applyRefAction(QString id, WorkorderRefActionRequest request);
    [[nodiscard]] QCoro::Task<Workorder> addComment(QString id, WorkorderCommentRequest request);
    // Where the attachment of one event can be fetched; the fetch itself must not
    // carry the platform's token (see workorder_attachment_download.h).
    [[nodiscard]] QCoro::Task<WorkorderAttachmentDownloadUrl> getAttachmentDownloadUrl(QString id, QString eventId);
    // Fetches that attachment into `folder`: a plain GET of the address the platform
    // gives (http or https only, no header of ours, no redirect to another origin), at
    // most kAttachmentMaxBytes, written to a temporary file that is renamed over any
    // file of that name when complete. Named by attachmentFileName: `eventFileName`
    // (the event's own name for it), the platform's name, then `fallbackName`.
    [[nodiscard]] QCoro::Task<WorkorderAttachmentFile> downloadAttachment(
        QString id, QString eventId, client::HttpTransport& transport, const client::SharedNetworkSettings& settings,
        QString folder, std::optional<QString> eventFileName = std::nullopt,
        QString fallbackName = QStringLiteral("attachment"));
    // The keyword is trimmed and left out when blank.
    [[nodiscard]] QCoro::Task<ZivPageData<WorkorderUserInfo>> findDeptUsers(std::optional<QString> keyword);
    [[nodiscard]] QCoro::Task<> deleteWorkorder(QString id);
    [[nodiscard]] QCoro::Task<Workorder> createWorkorder(WorkorderCreateRequest request);
    [[nodiscard]] QCoro::Task<Workorder> updateWorkorder(QString id, WorkorderUpdateRequest request);

private:
    // {"id": id, "data": data}, read as a Workorder.
    [[nodiscard]] QCoro::Task<Workorder> _changeWorkorder(QString method, QString id, client::Json data);

    ZivService& _ziv;
};

}  // namespace cloud
