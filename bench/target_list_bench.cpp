// The T8L list's rows derived from 1,000 targets on two cameras, half of them shown,
// with some initialising, failed and initialised; the target is 2 ms a derivation.

#include "view_models/target_list_view_model_rows.h"

#include <benchmark/benchmark.h>

namespace {

// Builds one fixed state of a thousand targets and times how long deriving the list rows from it
// takes, with and without a search text. The state is made once, before the timed loop, and the
// same timestamp goes into building and deriving, so each iteration does the same work.
client::TargetState thousandTargets(qint64 nowMs)
{
    QList<client::Target> targets;
    client::TargetState state;
    for (int i = 0; i < 1000; ++i) {
        // 7919 shares no factor with 1000, so the ids are all different but out of order: i = 1
        // gives T0919 and i = 2 gives T0838.
        const QString id = QStringLiteral("T%1").arg((i * 7919) % 1000, 4, 10, QLatin1Char('0'));
        client::Target t = client::Target::create(QStringLiteral("t") + id, client::DisplayRect{100, 100, 200, 200}, id);
        t.cameraId = i % 2;
        t.targetModel = i % 3 ? QStringLiteral("J240") : QStringLiteral("J120");
        t.actualMeasureDistance = 12.5;
        if (i % 4 == 0)
            t.refPoint = client::PixelPosition{320, 240};
        targets << t;
        if (i % 10 == 0)
            state.initializingTargets.insert(id, QDateTime::fromMSecsSinceEpoch(nowMs - 1000));
        if (i % 10 == 1)
            state.initializationErrors.insert(id, QStringLiteral("timeout"));
        if (i % 10 == 2)
            state.initializedTargets.insert(id);
    }
    state.targets = client::TargetState::wrap(targets);
    state.selectedTargetId = QStringLiteral("T0500");
    return state;
}

void BM_DeriveThousandTargets(benchmark::State& run)
{
    constexpr qint64 now = 1'700'000'000'000;
    const client::TargetState state = thousandTargets(now);
    // With the argument at 1 the search text matches the model given to two targets in three.
    const QString search = run.range(0) ? QStringLiteral("J240") : QString();
    for (auto _ : run)
        benchmark::DoNotOptimize(client::deriveTargetRows(state, 0, search, now));
}
BENCHMARK(BM_DeriveThousandTargets)->Arg(0)->Arg(1)->ArgName("search")->Unit(benchmark::kMicrosecond);

}  // namespace
