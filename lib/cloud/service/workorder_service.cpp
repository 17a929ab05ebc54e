/*
 * Runs the work-order operations as ZIV calls: small helpers build the arguments, the call is
 * awaited, and readZivObject turns the reply into a record or throws when it is not an object. The
 * four edits share _changeWorkorder and differ in method name and data. The attachment download
 * has a second step, a fetch through the transport from the address the platform gave. Nothing is
 * remembered from one call to the next.
 */
#include "cloud/service/workorder_service.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/net/http_policy.h"
#include "base/net/http_transport.h"
#include "base/network_settings.h"
#include "base/safe_path.h"
#include "cloud/error/to_thingsboard_error.h"
#include "cloud/service/workorder_attachment_download.h"
#include "cloud/service/ziv_reply.h"
#include "cloud/service/ziv_service.h"

namespace cloud {

using client::Json;
using client::str;

namespace {

Json idArguments(const QString& id)
{
    Json arguments = Json::object();
    arguments["id"] = str(id);
    return arguments;
}

// The offset counts work orders, so with 20 to a page the third page starts at 40. The descending
// createTime order puts the newest first.
Json findQuery(const WorkorderSearch& search, qint64 offset)
{
    Json order = Json::object();
    order["name"] = "createTime";
    order["desc"] = true;
    Json query = Json::object();
    query["offset"] = offset;
    query["limit"] = kWorkorderPageSize;
    // Without a condition the "filter" key is left out altogether, not sent as null.
    if (auto filter = workorderFilter(search))
        query["filter"] = std::move(*filter);
    query["orderBy"] = Json::array({std::move(order)});
    Json arguments = Json::object();
    arguments["query"] = std::move(query);
    return arguments;
}

// Binds the item reader, so that readZivObject gets a function that needs only the reply's object.
ZivPageData<WorkorderView> readViewPage(const Json& map)
{
    return ZivPageData<WorkorderView>::fromJson(map, &WorkorderView::fromJson);
}

ZivPageData<WorkorderUserInfo> readUserPage(const Json& map)
{
    return ZivPageData<WorkorderUserInfo>::fromJson(map, &WorkorderUserInfo::fromJson);
}

}  // namespace

QCoro::Task<ZivPageData<WorkorderView>> WorkorderService::findWorkorders(WorkorderSearch search, qint64 offset)
{
    const Json result = co_await _ziv.call(QStringLiteral("QevWorkorder__findPageWithUsers"), findQuery(search, offset));
    co_return readZivObject(result, &readViewPage);
}

QCoro::Task<WorkorderView> WorkorderService::getWorkorderDetail(QString id)
{
    const Json result = co_await _ziv.call(QStringLiteral("QevWorkorder__getDetail"), idArguments(id));
    co_return readZivObject(result, &WorkorderView::fromJson);
}

// The arguments are taken by value because the coroutine uses them across its suspension, when a
// caller's temporaries may be gone.
QCoro::Task<Workorder> WorkorderService::_changeWorkorder(QString method, QString id, Json data)
{
    Json arguments = idArguments(id);
    arguments["data"] = std::move(data);
    const Json result = co_await _ziv.call(std::move(method), std::move(arguments));
    co_return readZivObject(result, &Workorder::fromJson);
}

QCoro::Task<Workorder> WorkorderService::setStatus(QString id, WorkorderStatusActionRequest request)
{
    // Not a coroutine itself: the request is turned into JSON before the task is made, so it need
    // not live until the reply. The three other edits do the same.
    return _changeWorkorder(QStringLiteral("QevWorkorder__setStatus"), std::move(id), request.toJson());
}

QCoro::Task<Workorder> WorkorderService::applyRefAction(QString id, WorkorderRefActionRequest request)
{
    return _changeWorkorder(QStringLiteral("QevWorkorder__applyRefAction"), std::move(id), request.toJson());
}

QCoro::Task<Workorder> WorkorderService::addComment(QString id, WorkorderCommentRequest request)
{
    return _changeWorkorder(QStringLiteral("QevWorkorder__addComment"), std::move(id), request.toJson());
}

QCoro::Task<Workorder> WorkorderService::updateWorkorder(QString id, WorkorderUpdateRequest request)
{
    return _changeWorkorder(QStringLiteral("QevWorkorder__updateWorkorder"), std::move(id), request.toJson());
}

QCoro::Task<WorkorderAttachmentDownloadUrl> WorkorderService::getAttachmentDownloadUrl(QString id, QString eventId)
{
    Json arguments = idArguments(id);
    arguments["eventId"] = str(eventId);
    const Json result = co_await _ziv.call(QStringLiteral("QevWorkorder__getAttachmentDownloadUrl"),
                                           std::move(arguments));
    co_return readZivObject(result, &WorkorderAttachmentDownloadUrl::fromJson);
}

// The transport and the settings are held by reference across both awaits and must outlive the
// task; the other arguments are its own copies.
QCoro::Task<WorkorderAttachmentFile> WorkorderService::downloadAttachment(QString id, QString eventId,
                                                                          client::HttpTransport& transport,
                                                                          const client::SharedNetworkSettings& settings,
                                                                          QString folder,
                                                                          std::optional<QString> eventFileName,
                                                                          QString fallbackName)
{
    const WorkorderAttachmentDownloadUrl where = co_await getAttachmentDownloadUrl(std::move(id), std::move(eventId));
    const auto url = attachmentDownloadUrl(where.downloadUrl);
    QList<std::optional<QString>> names;
    // The order is the preference: the event's own name first, then the platform's, and
    // fallbackName only when neither is usable.
    names.append(eventFileName);
    names.append(where.fileName);
    const auto target = client::resolveInside(folder, attachmentFileName(names, fallbackName));
    // Both checks come before the request is built, so a refused address or a name that does not
    // resolve inside the folder fetches nothing. The two cases give the caller the same error.
    if (!url || !target)
        throw ThingsboardError(l10n::AppL10n::of().attachmentAddressRefused(), ThingsBoardErrorCode::invalidArguments);

    // Built apart from the platform's client: its base address, interceptor and token
    // have no business with another host.
    client::OutgoingRequest request;
    request.url = *url;
    // The settings are read here, after the address has arrived, so a change made during that wait
    // already applies. Only the size cap is replaced, by 64 MiB.
    client::HttpPolicy policy = client::cloudPolicy(settings.get());
    policy.maxBodyBytes = kAttachmentMaxBytes;
    std::exception_ptr failure;
    try {
        (void)co_await transport.download(std::move(request), policy, *target);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure of the transport is converted so that callers meet a ThingsboardError here as from
    // the ZIV calls.
    if (failure)
        throw toThingsboardError(failure);
    WorkorderAttachmentFile file;
    // This is the platform's name as given, whereas the path ends in the name chosen above; with a
    // usable event name the two can differ.
    file.fileName = where.fileName;
    file.filePath = *target;
    co_return file;
}

// Asks for the first page only, so at most 20 users are requested; a narrower keyword is the way
// to reach others. Paging goes by page number here, not by offset as in findWorkorders.
QCoro::Task<ZivPageData<WorkorderUserInfo>> WorkorderService::findDeptUsers(std::optional<QString> keyword)
{
    Json arguments = Json::object();
    arguments["pageNo"] = 1;
    arguments["pageSize"] = kWorkorderPageSize;
    if (keyword && !keyword->trimmed().isEmpty())
        arguments["keyword"] = str(keyword->trimmed());
    const Json result = co_await _ziv.call(QStringLiteral("QevWorkorder__findDeptUsers"), std::move(arguments));
    co_return readZivObject(result, &readUserPage);
}

QCoro::Task<> WorkorderService::deleteWorkorder(QString id)
{
    // The reply is not read: a deletion counts as done when the call does not throw.
    co_await _ziv.call(QStringLiteral("QevWorkorder__deleteWorkorder"), idArguments(id));
}

QCoro::Task<Workorder> WorkorderService::createWorkorder(WorkorderCreateRequest request)
{
    // Unlike the other operations, the arguments go to callText as the pieces the request makes
    // itself, not as a Json object built here; the reply is read in the same way.
    const Json result = co_await _ziv.callText(QStringLiteral("QevWorkorder__createWorkorder"), request.argumentsPieces());
    co_return readZivObject(result, &Workorder::fromJson);
}

}  // namespace cloud
