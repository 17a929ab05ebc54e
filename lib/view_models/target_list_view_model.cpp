/*
 * Adds initialise and debug batches to the target holder and schedules a follow-up for each: a
 * check whether the initialisation took place, or picture requests to the cameras. The delayed
 * callbacks capture copies and pointers instead of `this`, so they do not need the view model; the
 * repository and client must still exist when they run. The holder is tested again at that point.
 */
#include "view_models/target_list_view_model.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "state/target_bloc.h"
#include "state/target_repository.h"

#include <QList>

#include <exception>

namespace client {
namespace {

// False for a destroyed holder as well as for one that still exists but is closed.
[[nodiscard]] bool open(const QPointer<TargetBloc>& bloc)
{
    return bloc && !bloc->isClosed();
}

// The 15 s judgement of one initializeTargets call.
QCoro::Task<> judgeInitialization(QPointer<TargetBloc> bloc, TargetRepository* repository, QStringList targetIds,
                                  qint64 requestedAtMs)
{
    // Stays empty when the load fails, so every id still initialising is then reported as timed
    // out.
    QList<Target> reloaded;
    try {
        reloaded = co_await repository->loadTargets();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("查询标靶数据失败：") + describeError(e));
    }
    for (const QString& id : targetIds) {
        // Read again for every id: each event below changes the holder's state.
        if (!open(bloc))
            co_return;
        // An id that has already left the initialising set was settled earlier and gets no second
        // verdict.
        if (!bloc->state().initializingTargets.contains(id))
            continue;
        const Target* found = nullptr;
        for (const Target& target : reloaded) {
            if (target.targetId == id) {
                found = &target;
                break;
            }
        }
        // The time must be strictly later: for a request at 1000, an initTs of 1000 fails and 1001
        // succeeds.
        if (!found || found->initTs <= requestedAtMs) {
            bloc->add(TargetInitializeFailedEvent{id, QString::fromUtf8(TargetListViewModel::kInitializationTimeout)});
            continue;
        }
        bloc->add(TargetInitializeSucceededEvent{QStringList{id}});
        bloc->add(TargetUpdated{*found, nullptr, nullptr});
    }
}

// A picture request whose answer and failure nobody reads; the client has logged
// a failed exchange already.
QCoro::Task<> askPicture(WyApiClient& api, int cameraId)
{
    try {
        (void)co_await api.getLatestPicture(cameraId);
    } catch (const std::exception&) {
    }
}

}  // namespace

TargetListViewModel::TargetListViewModel(TargetBloc& bloc, TargetRepository& repository, WyApiClient& api, Clock& clock)
    : _bloc(&bloc), _repository(repository), _api(api), _clock(clock)
{
}

void TargetListViewModel::initializeTargets(const QStringList& targetIds)
{
    if (!open(_bloc))
        return;
    // Taken before the request is added, so the check can tell an earlier initialisation from this
    // one.
    const qint64 requestedAtMs = _clock.nowMs();
    _bloc->add(TargetsBatchInitializeRequest{targetIds});
    QPointer<TargetBloc> bloc = _bloc;
    TargetRepository* repository = &_repository;
    _clock.schedule(kInitializationCheckMs, bloc.data(), [bloc, repository, targetIds, requestedAtMs] {
        if (open(bloc))
            launch(judgeInitialization(bloc, repository, targetIds, requestedAtMs),
                   QStringLiteral("initializeTargets check"));
    });
}

void TargetListViewModel::debugTargets(const QStringList& targetIds)
{
    if (!open(_bloc))
        return;
    _bloc->add(TargetsBatchDebugRequest{targetIds});
    QList<int> cameras;
    // Covers all targets the holder lists, not just targetIds, and asks each camera once: cameras
    // 1, 2, 1 give 1, 2. The list is fixed now, not when the timer fires.
    for (const auto& target : _bloc->state().targets) {
        const int camera = static_cast<int>(target->cameraId);
        if (!cameras.contains(camera))
            cameras.append(camera);
    }
    if (cameras.isEmpty())
        return;
    QPointer<TargetBloc> bloc = _bloc;
    WyApiClient* api = &_api;
    _clock.schedule(kPictureDelayMs, bloc.data(), [bloc, api, cameras] {
        if (!open(bloc))
            return;
        // Launched without waiting for one another, so a failed picture does not hold up the next
        // camera.
        for (int camera : cameras)
            launch(askPicture(*api, camera), QStringLiteral("debugTargets picture"));
    });
}

}  // namespace client
