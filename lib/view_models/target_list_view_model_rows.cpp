/*
 * Derives target list rows from a state, a camera, a search text and a time, and keeps one such
 * list current. A state change of either holder leads to refresh(), which reads fresh Inputs and
 * stops there when they equal the ones the rows came from. Otherwise _derive() stores the new
 * Inputs, rebuilds the rows and arms a timer for the moment the next request stops counting as
 * initialising. That timer calls refresh() again, so a row leaves the initialising state even when
 * neither holder changes.
 */
#include "view_models/target_list_view_model_rows.h"

#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"

#include <QHash>

#include <algorithm>

namespace client {

// Filters first, then sorts what is left; the sort is stable, so targets sharing an id keep their
// order from the holder.
QList<SameObject<Target>> visibleTargets(const QList<SameObject<Target>>& targets, qint64 cameraId,
                                         const QString& search)
{
    QList<SameObject<Target>> out;
    for (const auto& t : targets) {
        if (t->cameraId != cameraId)
            continue;
        if (!search.isEmpty() && !t->targetModel.contains(search, Qt::CaseSensitive)
            && !t->targetId.contains(search, Qt::CaseSensitive))
            continue;
        out.append(t);
    }
    // QString's operator< compares UTF-16 code units.
    std::stable_sort(out.begin(), out.end(),
                     [](const SameObject<Target>& a, const SameObject<Target>& b) { return a->targetId < b->targetId; });
    return out;
}

bool isInitializing(const TargetState& state, const QString& targetId, qint64 nowMs)
{
    const auto found = state.initializingTargets.constFind(targetId);
    // The end is exclusive: a request made at 100000 still counts at 114999 (100000 > 99999) but
    // no longer at 115000.
    return found != state.initializingTargets.constEnd()
        && found->toMSecsSinceEpoch() > nowMs - kInitializingShownMs;
}

InitProgress initProgressOf(const TargetState& state, const QString& targetId, bool hasRefPoint, qint64 nowMs)
{
    // Asked first, so a recorded error for the id shows only once its latest request has stopped
    // counting.
    if (isInitializing(state, targetId, nowMs))
        return InitProgress::initializing;
    if (state.initializationErrors.contains(targetId))
        return InitProgress::failed;
    // An id in initializedTargets but without a reference point ends here too; the row's
    // succeededThisRun still tells of the success.
    if (!hasRefPoint)
        return InitProgress::notInitialized;
    return state.initializedTargets.contains(targetId) ? InitProgress::initializedThisRun
                                                       : InitProgress::initializedEarlier;
}

std::optional<qint64> nextInitializingEnd(const TargetState& state, qint64 nowMs)
{
    std::optional<qint64> first;
    for (const QDateTime& asked : state.initializingTargets) {
        // Must keep the same boundary as isInitializing(), or the timer would fire while the
        // request still counts.
        const qint64 end = asked.toMSecsSinceEpoch() + kInitializingShownMs;
        if (end > nowMs && (!first || end < *first))
            first = end;
    }
    return first;
}

QList<TargetListRow> deriveTargetRows(const TargetState& state, qint64 cameraId, const QString& search,
                                      qint64 nowMs)
{
    // Whether the first target of each id has a reference point, as a lookup by id finds it.
    QHash<QString, bool> hasRefPoint;
    // Filled from all targets, not just the visible ones: the first target of an id decides even
    // when the camera or the search text hides it.
    hasRefPoint.reserve(state.targets.size());
    for (const auto& target : state.targets)
        if (!hasRefPoint.contains(target->targetId))
            hasRefPoint.insert(target->targetId, target->refPoint.has_value());
    QList<TargetListRow> rows;
    for (const auto& target : visibleTargets(state.targets, cameraId, search)) {
        const QString& id = target->targetId;
        rows.append(TargetListRow{target, state.selectedTargetId == id,
                                  initProgressOf(state, id, hasRefPoint.value(id), nowMs),
                                  state.initializedTargets.contains(id)});
    }
    return rows;
}

TargetListRows::TargetListRows(TargetBloc& targets, WyDeviceBloc& device, Clock& clock, QObject* parent)
    : QObject(parent), _targets(&targets), _device(&device), _clock(clock), _expiry(clock)
{
    connect(&targets, &TargetBloc::stateChanged, this, &TargetListRows::refresh);
    connect(&device, &WyDeviceBloc::stateChanged, this, &TargetListRows::refresh);
    // Called directly instead of through refresh(), so the rows are ready after construction
    // without a signal.
    _derive(_read());
}

void TargetListRows::setSearchText(const QString& text)
{
    if (text == _search)
        return;
    _search = text;
    refresh();
}

TargetListRows::Inputs TargetListRows::_read() const
{
    Inputs in;
    in.search = _search;
    // Stays when the device holder is gone, has no attribute set or reports an empty model.
    in.model = QStringLiteral("T8L");
    if (_device) {
        const WyDeviceState& device = _device->state();
        in.cameraId = device.selectedCameraId;
        if (device.deviceAttribute && !device.deviceAttribute->model.isEmpty())
            in.model = device.deviceAttribute->model;
    }
    if (_targets) {
        const TargetState& state = _targets->state();
        const qint64 now = _clock.nowMs();
        in.targets = state.targets;
        in.selected = state.selectedTargetId;
        in.initializing = state.initializingTargets;
        in.initialized = state.initializedTargets;
        in.errors = state.initializationErrors;
        // The map of requests does not change as time passes. This set does, and it is what makes
        // the Inputs differ when the timer calls refresh() at an expiry.
        for (auto it = state.initializingTargets.constBegin(); it != state.initializingTargets.constEnd(); ++it)
            if (isInitializing(state, it.key(), now))
                in.runningNow.insert(it.key());
    }
    return in;
}

void TargetListRows::refresh()
{
    Inputs in = _read();
    if (in == _inputs)
        return;
    _derive(std::move(in));
    emit rowsChanged();
}

void TargetListRows::_derive(Inputs inputs)
{
    // Stored first because _armExpiry() reads the requests from here.
    _inputs = std::move(inputs);
    ++_derivations;
    TargetState state;
    state.targets = _inputs.targets;
    state.selectedTargetId = _inputs.selected;
    state.initializingTargets = _inputs.initializing;
    state.initializedTargets = _inputs.initialized;
    state.initializationErrors = _inputs.errors;
    _hasTargets = !_inputs.targets.isEmpty();
    _rows = deriveTargetRows(state, _inputs.cameraId, _inputs.search, _clock.nowMs());
    _armExpiry();
}

void TargetListRows::_armExpiry()
{
    // Drops the wait armed for the previous Inputs, whose request may have ended or been replaced.
    _expiry.stop();
    TargetState state;
    state.initializingTargets = _inputs.initializing;
    const qint64 now = _clock.nowMs();
    const std::optional<qint64> end = nextInitializingEnd(state, now);
    // With requests made at 100000 and 103000 and the time at 104000, the wait is 11000 ms; the
    // derivation at 115000 then arms the next one for 118000.
    if (end)
        _expiry.start(*end - now, [this] { refresh(); }, false);
}

}  // namespace client
