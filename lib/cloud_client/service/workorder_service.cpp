/*
 * Runs work order operations as named calls through _ziv. A method packs its input into a JSON
 * argument object, awaits the call and has readZivObject turn the result into a typed record or
 * page; deletion alone reads nothing back. Changes to an existing work order share
 * _changeWorkorder, which sends the id beside a data object.
 */
#include "cloud_client/service/workorder_service.h"

#include "cloud_client/service/ziv_reply.h"
#include "cloud_client/service/ziv_service.h"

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

// Asks for one page, newest first by createTime. The filter key is left out when workorderFilter()
// gives nothing, and orderBy is an array holding a single sort object.
Json findQuery(const WorkorderSearch& search, qint64 offset)
{
    Json order = Json::object();
    order["name"] = "createTime";
    order["desc"] = true;
    Json query = Json::object();
    query["offset"] = offset;
    query["limit"] = kWorkorderPageSize;
    if (auto filter = workorderFilter(search))
        query["filter"] = std::move(*filter);
    query["orderBy"] = Json::array({std::move(order)});
    Json arguments = Json::object();
    arguments["query"] = std::move(query);
    return arguments;
}

// readZivObject gets a reader of one argument, while the page reader also needs one for its rows;
// this joins the two, as readUserPage does.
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

// Parameters are taken by value so that they live in the coroutine frame across the await; the
// callers below are plain functions and may have returned by then.
QCoro::Task<Workorder> WorkorderService::_changeWorkorder(QString method, QString id, Json data)
{
    Json arguments = idArguments(id);
    arguments["data"] = std::move(data);
    const Json result = co_await _ziv.call(std::move(method), std::move(arguments));
    co_return readZivObject(result, &Workorder::fromJson);
}

// Not a coroutine itself: it hands on the task of _changeWorkorder, so request.toJson() runs at
// once and an exception from it leaves the call directly, not the await.
QCoro::Task<Workorder> WorkorderService::setStatus(QString id, WorkorderStatusActionRequest request)
{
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

// Asks for page 1 only, so matches beyond kWorkorderPageSize are not requested.
QCoro::Task<ZivPageData<WorkorderUserInfo>> WorkorderService::findDeptUsers(std::optional<QString> keyword)
{
    Json arguments = Json::object();
    arguments["pageNo"] = 1;
    arguments["pageSize"] = kWorkorderPageSize;
    // The keyword is trimmed, so " li " is sent as "li"; a blank one counts as none and the key is
    // left out.
    if (keyword && !keyword->trimmed().isEmpty())
        arguments["keyword"] = str(keyword->trimmed());
    const Json result = co_await _ziv.call(QStringLiteral("QevWorkorder__findDeptUsers"), std::move(arguments));
    co_return readZivObject(result, &readUserPage);
}

// The result is dropped, so a failure reaches the caller only as an exception out of the call.
QCoro::Task<> WorkorderService::deleteWorkorder(QString id)
{
    co_await _ziv.call(QStringLiteral("QevWorkorder__deleteWorkorder"), idArguments(id));
}

// There is no id yet, so this sends data alone and does not go through _changeWorkorder.
QCoro::Task<Workorder> WorkorderService::createWorkorder(WorkorderCreateRequest request)
{
    Json arguments = Json::object();
    arguments["data"] = request.toJson();
    const Json result = co_await _ziv.call(QStringLiteral("QevWorkorder__createWorkorder"), std::move(arguments));
    co_return readZivObject(result, &Workorder::fromJson);
}

}  // namespace cloud
