/*
 * Keeps the list of targets in step with the instrument, showing edits first and sending them
 * afterwards. Creating and updating change the list at once, undo the change on failure and end
 * with a reload; a failed move is undone without one, and a delete removes nothing until the
 * repository has done it. Lists loaded through the repository raise a counter that tells a slower
 * cache read it is late. A batch initialization only marks its targets as pending; separate
 * success and failure events end that.
 */
#include "state/target_bloc.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/net/transport_error.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "state/target_repository.h"

#include <map>
#include <vector>

namespace client {
namespace {

// The message of an RPC error value, else the failure's text.
QString failureMessage(const std::exception& e)
{
    if (const auto* api = dynamic_cast<const ApiException*>(&e))
        return api->message();
    return describeError(e);
}

// A failed move: the instrument's own words when its reply has them, else the
// exchange's message, else the failure's text.
QString moveFailureMessage(const std::exception& e)
{
    // The reply's own text wins. A transport error with an empty message falls through to the
    // description instead of giving a blank text.
    if (auto rpc = getRpcError(e))
        return *rpc;
    if (const auto* http = dynamic_cast<const TransportError*>(&e); http && !http->message().isEmpty())
        return http->message();
    return describeError(e);
}

// None and an empty string stay different for the callback; an unset callback is skipped.
void call(const TargetMessageCallback& callback, const std::optional<QString>& message)
{
    if (callback)
        callback(message);
}

QList<SameObject<Target>> without(const QList<SameObject<Target>>& targets, const QStringList& ids)
{
    QList<SameObject<Target>> kept;
    for (const auto& target : targets) {
        if (!ids.contains(target->targetId))
            kept.append(target);
    }
    return kept;
}

// A stand-in for an id the list does not hold.
Target blankTarget(const QString& targetId)
{
    return Target::create(QString(), DisplayRect{}, targetId);
}

}  // namespace

TargetBloc::TargetBloc(TargetRepository& repository, WyApiClient& api, Clock& clock, QObject* parent)
    : Bloc(TargetState{}, parent), _repository(repository), _api(api), _clock(clock)
{
}

void TargetBloc::add(TargetEvent event)
{
    // Handlers that wait take their event by value, because the coroutine must own it after add()
    // has returned; those that finish at once can take a reference.
    _dispatch(event, [this](auto&& e) { return _on(std::forward<decltype(e)>(e)); });
}

void TargetBloc::_showInstrumentList(const QList<Target>& targets)
{
    // Raised even when the list turns out equal to the shown one, since a pending cache read must
    // give way to it either way.
    ++_instrumentLists;
    TargetState next = state();
    next.targets = TargetState::wrap(targets);
    _emit(std::move(next));
}

// Unlike RequestTargets, this leaves isLoading alone. A failed load is only logged, and the list
// stays as shown.
QCoro::Task<> TargetBloc::_reload()
{
    try {
        const QList<Target> targets = co_await _wait(_repository.loadTargets());
        _showInstrumentList(targets);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("加载标靶失败: ") + describeError(e));
    }
}

// Works on the current list, so other changes made during a wait survive. An id that is not listed
// changes nothing, and _emit then announces nothing.
void TargetBloc::_emitReplaced(const QString& targetId, const SameObject<Target>& target)
{
    TargetState next = state();
    for (auto& entry : next.targets) {
        if (entry->targetId == targetId)
            entry = target;
    }
    _emit(std::move(next));
}

QCoro::Task<> TargetBloc::_on(LoadTargetsFromCache)
{
    // Example: the counter is 4 here, a load finishing during the cache read makes it 5, and 5 !=
    // 4 drops the cached list.
    const quint64 listsBefore = _instrumentLists;
    const auto cached = co_await _wait(_repository.getTargetsCache());
    if (!cached)
        co_return;
    // A slow cache read must not put its older list over the instrument's.
    if (_instrumentLists != listsBefore) {
        debugLog(QStringLiteral("LoadTargetsFromCache: the instrument's list came first, the cache is left out"));
        co_return;
    }
    TargetState next = state();
    next.targets = TargetState::wrap(*cached);
    _emit(std::move(next));
}

QCoro::Task<> TargetBloc::_on(RequestTargets)
{
    TargetState loading = state();
    loading.isLoading = true;
    _emit(std::move(loading));
    try {
        const QList<Target> targets = co_await _wait(_repository.loadTargets());
        _showInstrumentList(targets);
        debugLog(QStringLiteral("加载标靶成功: %1个标靶").arg(targets.size()));
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("加载标靶失败: ") + describeError(e));
    }
    // Reached after success and failure alike, so a failed load does not leave the flag set.
    TargetState done = state();
    done.isLoading = false;
    _emit(std::move(done));
}

void TargetBloc::_on(const TargetSelected& event)
{
    TargetState next = state();
    next.selectedTargetId = event.id;
    _emit(std::move(next));
}

QCoro::Task<> TargetBloc::_on(TargetCreated event)
{
    const QString id = event.target.targetId;
    TargetState shown = state();
    shown.targets.append(SameObject<Target>(event.target));
    shown.selectedTargetId = id;
    _emit(std::move(shown));

    std::optional<QString> failure;
    try {
        const auto refused = co_await _wait(_repository.saveTarget(event.target));
        // A refusal goes to onDone as well, with an empty string when it has no message, because
        // none at all tells the caller that the save succeeded.
        call(event.onDone, refused ? std::optional<QString>(refused->message.value_or(QString())) : std::nullopt);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = failureMessage(e);
    }
    if (failure) {
        debugLog(QStringLiteral("创建标靶失败: ") + *failure);
        call(event.onFailure, failure);
        TargetState rolledBack = state();
        // Removed by id from the list of this moment, which a load may have replaced during the
        // wait. The selection is cleared only if it has not moved to another target since.
        rolledBack.targets = without(rolledBack.targets, {id});
        if (rolledBack.selectedTargetId == id)
            rolledBack.selectedTargetId.reset();
        _emit(std::move(rolledBack));
    }
    co_await _reload();
}

QCoro::Task<> TargetBloc::_on(TargetUpdated event)
{
    const QString id = event.target.targetId;
    const auto previous = state().find(id);
    _emitReplaced(id, SameObject<Target>(event.target));

    bool rollBack = false;
    try {
        const auto refused = co_await _wait(_repository.updateTarget(event.target));
        if (!refused) {
            if (event.onSuccess)
                event.onSuccess();
        } else {
            // Unlike on creation, a refusal is a failure here: its message may be none, and the
            // old target comes back.
            call(event.onFailure, refused->message);
            rollBack = true;
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("保存标靶失败: ") + describeError(e));
        call(event.onFailure, failureMessage(e));
        rollBack = true;
    }
    if (rollBack && previous)
        _emitReplaced(id, *previous);
    co_await _reload();
}

QCoro::Task<> TargetBloc::_on(TargetROIMoved event)
{
    const auto found = state().find(event.targetId);
    if (!found) {
        // With nothing to move, the list is refreshed first and the caller then told without a
        // message. A close during the reload cancels the callback too.
        co_await _reload();
        call(event.onFailure, std::nullopt);
        co_return;
    }
    // A frame left where it was keeps the region exactly as read: rebuilding it from
    // the rectangle truncates and resets the factors, so every click could shrink it.
    const bool unchanged = event.rect == (*found)->rect();
    const Target moved = unchanged ? found->get() : (*found)->copyWith({.rect = event.rect});
    // Reusing the same object for an unchanged frame keeps the state equal, so nothing is
    // announced, yet the target is still sent below.
    _emitReplaced(event.targetId, unchanged ? *found : SameObject<Target>(moved));

    std::optional<QString> failure;
    try {
        QList<Target> sent{moved};
        co_await _wait(_api.setTargets(std::move(sent)));
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = moveFailureMessage(e);
    }
    if (!failure)
        co_return;
    debugLog(QStringLiteral("保存ROI失败: ") + *failure);
    call(event.onFailure, failure);
    _emitReplaced(event.targetId, *found);
}

QCoro::Task<> TargetBloc::_on(TargetDeleted event)
{
    // Targets linked to the deleted one go with it: deleting A while B has linkId A gives {A, B}.
    // Links are followed one step, so a target linked only to B stays.
    QStringList ids{event.targetId};
    for (const auto& target : state().targets) {
        if (target->linkId == event.targetId)
            ids.append(target->targetId);
    }
    try {
        co_await _wait(_repository.deleteTargets(ids));
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("删除Target失败: ") + describeError(e));
        co_return;
    }
    TargetState next = state();
    next.targets = without(next.targets, ids);
    if (next.selectedTargetId && ids.contains(*next.selectedTargetId))
        next.selectedTargetId.reset();
    _emit(std::move(next));
}

QCoro::Task<> TargetBloc::_on(TargetsBatchInitializeRequest event)
{
    if (event.targets.isEmpty())
        co_return;
    TargetState pending = state();
    const QDateTime now = _clock.now();
    for (const QString& id : event.targets)
        pending.initializingTargets.insert(id, now);
    _emit(std::move(pending));

    Json targets = Json::array();
    for (const QString& id : event.targets) {
        const auto found = state().find(id);
        // An unknown id is still sent, taken from the event; the blank target only fills the other
        // fields.
        const Target target = found ? found->get() : blankTarget(QString());
        Json item = Json::object();
        item["targetId"] = str(id);
        item["cameraId"] = target.cameraId;
        item["name"] = str(target.name);
        item["roi"] = target.roi.toJson();
        item["actualMeasureDistance"] =
            target.actualMeasureDistance ? Json(*target.actualMeasureDistance) : Json(nullptr);
        targets.push_back(std::move(item));
    }
    Json params = Json::object();
    params["targets"] = std::move(targets);
    Json request = rpcRequest("initRefTargets", std::move(params));

    std::optional<QString> failure;
    try {
        const Json reply = co_await _wait(_repository.initializeTarget(std::move(request)));
        debugLog(QStringLiteral("批量初始化结果: "), reply);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = describeError(e);
    }
    if (!failure)
        co_return;
    debugLog(QStringLiteral("初始化失败: ") + *failure);
    // add() runs the failure handler before it returns, so each id leaves the pending map and gets
    // its error in an emit of its own.
    for (const QString& id : event.targets)
        add(TargetInitializeFailedEvent{id, *failure});
}

void TargetBloc::_on(const TargetInitializeSucceededEvent& event)
{
    TargetState next = state();
    // An earlier error is removed too, so a target that failed once and now succeeded is not
    // listed as both.
    for (const QString& id : event.targetIds) {
        next.initializingTargets.remove(id);
        next.initializedTargets.insert(id);
        next.initializationErrors.remove(id);
    }
    _emit(std::move(next));
    add(RequestTargets{});
}

void TargetBloc::_on(const TargetInitializeFailedEvent& event)
{
    TargetState next = state();
    next.initializingTargets.remove(event.targetId);
    next.initializationErrors.insert(event.targetId, event.error);
    _emit(std::move(next));
}

QCoro::Task<> TargetBloc::_on(TargetsBatchDebugRequest event)
{
    if (event.targetIds.isEmpty())
        co_return;
    // Cameras in the order they first appear, each with its targets in order.
    std::vector<std::pair<qint64, Json>> groups;
    for (const QString& id : event.targetIds) {
        // The loop has no break: when the list holds an id twice, the last entry is sent.
        std::optional<SameObject<Target>> last;
        for (const auto& target : state().targets) {
            if (target->targetId == id)
                last = target;
        }
        const Target target = last ? last->get() : blankTarget(id);
        Json item = Json::object();
        item["targetId"] = str(target.targetId);
        item["roi"] = target.roi.toJson();
        item["targetModel"] = str(target.targetModel);
        // Example: t1 on camera 2, t2 on camera 1 and t3 on camera 2 give camera 2 with t1 and t3,
        // then camera 1 with t2. The iterator is taken from insert() because growing the vector
        // invalidates the old one.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == target.cameraId; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {target.cameraId, Json::array()});
        group->second.push_back(std::move(item));
    }
    Json cameraTargets = Json::array();
    for (auto& [camera, targets] : groups) {
        Json group = Json::object();
        group["cameraId"] = camera;
        group["targets"] = std::move(targets);
        cameraTargets.push_back(std::move(group));
    }
    Json params = Json::object();
    params["cameraTargets"] = std::move(cameraTargets);
    Json request = rpcRequest("wyTest", std::move(params));
    // The reply is dropped and the state left alone; a failure shows only in the log.
    try {
        (void)co_await _wait(_repository.wyTestTarget(std::move(request)));
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("调试标靶失败: ") + describeError(e));
    }
}

}  // namespace client
