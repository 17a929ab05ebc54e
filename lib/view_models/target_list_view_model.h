#pragma once

// How the target managers initialise and test several targets at once. Both jobs
// run in the instrument's TargetBloc; this object only sends it the events and, for
// an initialisation, judges the outcome 15 s later by reading the targets back from
// the instrument: a target counts as initialised exactly when the instrument then
// reports an initTs later than the moment of the request.
//
// A pending check or picture request outlives this object (a manager closed
// meanwhile) but not the target holder: once the holder is closed or destroyed it
// does nothing. UI thread only.

#include <QPointer>
#include <QStringList>

namespace client {

class Clock;
class TargetBloc;
class TargetRepository;
class WyApiClient;

class TargetListViewModel final {
public:
    static constexpr qint64 kInitializationCheckMs = 15000;
    static constexpr qint64 kPictureDelayMs = 1500;
    // What a target that did not initialise in time records as its error.
    static constexpr const char* kInitializationTimeout = "初始化超时，请检查连接";

    // The repository is the holder's own (it lives as long as the holder); the
    // client and the clock live for the whole run.
    TargetListViewModel(TargetBloc& bloc, TargetRepository& repository, WyApiClient& api, Clock& clock);

    // Sends the request at once and returns; each id's result reaches the holder
    // 15 s later. Overlapping calls each judge their own ids against their own time.
    void initializeTargets(const QStringList& targetIds);
    // Sends the test at once; 1500 ms later asks for a picture of every camera that
    // has targets in the holder now, tested or not. Answers are not looked at.
    void debugTargets(const QStringList& targetIds);

private:
    QPointer<TargetBloc> _bloc;
    TargetRepository& _repository;
    WyApiClient& _api;
    Clock& _clock;
};

}  // namespace client
