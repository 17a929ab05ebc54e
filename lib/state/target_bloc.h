#pragma once

// The state holder of one open instrument's targets. Creating, changing and moving
// a target shows at once and is undone when the instrument refuses; a rollback
// touches only the targets of its own id, so changes made meanwhile stay. After a
// create or change the list is reloaded from the instrument. A delete waits for the
// instrument. The cached list is shown only until the instrument's first comes,
// whichever read ends first. UI thread only; see bloc.h for how events run.

#include "state/bloc.h"
#include "state/target_event.h"
#include "state/target_state.h"

#include <qcoro/qcorotask.h>

namespace client {

class Clock;
class TargetRepository;
class WyApiClient;

class TargetBloc final : public Bloc<TargetState> {
    Q_OBJECT
public:
    // The repository, the client and the clock outlive the holder.
    TargetBloc(TargetRepository& repository, WyApiClient& api, Clock& clock, QObject* parent = nullptr);

    void add(TargetEvent event);

    // The holder's own repository, for the screens' view-models over this holder.
    [[nodiscard]] TargetRepository& repository() const { return _repository; }

Q_SIGNALS:
    void stateChanged(const client::TargetState& state);

protected:
    void _announce(const TargetState& state) override { Q_EMIT stateChanged(state); }

private:
    QCoro::Task<> _on(LoadTargetsFromCache event);
    QCoro::Task<> _on(RequestTargets event);
    void _on(const TargetSelected& event);
    QCoro::Task<> _on(TargetCreated event);
    QCoro::Task<> _on(TargetUpdated event);
    QCoro::Task<> _on(TargetROIMoved event);
    QCoro::Task<> _on(TargetDeleted event);
    QCoro::Task<> _on(TargetsBatchInitializeRequest event);
    void _on(const TargetInitializeSucceededEvent& event);
    void _on(const TargetInitializeFailedEvent& event);
    QCoro::Task<> _on(TargetsBatchDebugRequest event);

    // Loads the list from the instrument and shows it; a failure is only logged.
    QCoro::Task<> _reload();
    // Shows a list the instrument gave.
    void _showInstrumentList(const QList<Target>& targets);
    // The current list with every target of the id replaced by `target`.
    void _emitReplaced(const QString& targetId, const SameObject<Target>& target);

    TargetRepository& _repository;
    WyApiClient& _api;
    Clock& _clock;
    // Lists shown from the instrument so far; a cache read that ends after one is dropped.
    quint64 _instrumentLists = 0;
};

}  // namespace client
