#pragma once

// The chart holder of one instrument over temporary telemetry and environment
// stores, on a fake clock, with every state it announces recorded. Rows are put
// into the stores as the native library and the measurement service write them.

#include "base/app_paths.h"
#include "state/measurement_chart_bloc.h"
#include "store/envstatus_repository.h"
#include "store/telemetry_repository.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/test_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <semaphore>

namespace chart_test {

using client::Json;
using client::MeasurementChartState;

inline const QString kId = QStringLiteral("WY0001");
// 2024-01-01 10:00:00 UTC.
constexpr qint64 kBase = 1'704'103'200'000;
constexpr qint64 kMinute = 60'000;

// One item of a "Displacements" list.
inline Json reading(const char* target, qint64 ts, double sigmaX = 1.0, double sigmaY = 2.0)
{
    return Json{{"targetId", target}, {"ts", ts}, {"sigmaX", sigmaX}, {"sigmaY", sigmaY}};
}

inline Json displacements(Json items)
{
    return Json{{"Displacements", std::move(items)}};
}

inline Json environment(qint64 ts, double outSideTemp = 21.5)
{
    return Json{{"DeviceEnvStatus", Json{{"ts", ts}, {"outSideTemp", outSideTemp}, {"wyBat", 12.1}, {"note", "x"}}}};
}

// Holds a store's worker on a job until release(), so the loads given to it after
// that job wait too.
class WorkerGate {
public:
    explicit WorkerGate(client::SqliteDatabase& database)
        : _gate(std::make_shared<std::binary_semaphore>(0)),
          _job(database.run([gate = _gate](client::SqliteConnection&) { gate->acquire(); }))
    {
    }
    ~WorkerGate() { release(); }

    void release()
    {
        if (_released)
            return;
        _released = true;
        _gate->release();
        support::await(std::move(_job));
    }

private:
    std::shared_ptr<std::binary_semaphore> _gate;
    QCoro::Task<> _job;
    bool _released = false;
};

class ChartFixture : public testing::Test {
protected:
    ChartFixture()
    {
        QObject::connect(bloc.get(), &client::MeasurementChartBloc::stateChanged,
                         [this](const MeasurementChartState& s) { states.append(s); });
    }

    ~ChartFixture() override
    {
        bloc.reset();
        support::processEvents();
        telemetry.closeDeviceDatabase(kId);
        envstatus.closeDeviceDatabase(kId);
    }

    // Readings of `target` every minute from kBase + firstMinute, `count` of them.
    void seedDisplacement(const char* target, int firstMinute, int count)
    {
        QList<QVariantList> rows;
        for (int i = 0; i < count; ++i) {
            const double v = firstMinute + i;
            rows.append({QString::fromLatin1(target), kBase + (firstMinute + i) * kMinute, v, v * 2, 1.0, 2.0, 3.0});
        }
        support::await(telemetry.database(kId).executeBatch(
            QStringLiteral("INSERT INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)"), rows));
    }

    // Environment readings every minute from kBase + firstMinute.
    void seedEnvironment(int firstMinute, int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(support::await(envstatus.insertRecord(kId, environment(kBase + (firstMinute + i) * kMinute,
                                                                                20.0 + i))));
    }

    // A history query of the hour from kBase.
    static client::ChartQueryData1 history(client::MeasurementType type, std::optional<QString> target = std::nullopt,
                                           client::FilterMethod method = client::FilterMethod::none)
    {
        client::ChartQueryData1::Options options;
        options.targetId = std::move(target);
        options.filterMethod = method;
        options.groupTime = 10 * kMinute;
        return client::ChartQueryData1(type, QDateTime::fromMSecsSinceEpoch(kBase + 60 * kMinute), false,
                                       std::chrono::hours(1), QDateTime::fromMSecsSinceEpoch(kBase), options);
    }

    void ask(const client::ChartQueryData1& query) { bloc->add(client::UpdateChartQuery{query, kId}); }

    // Until the load the query started has announced its rows.
    void waitForHistory(qsizetype statesBefore)
    {
        ASSERT_TRUE(support::waitUntil([&] { return states.size() >= statesBefore + 2; })) << "no rows announced";
    }

    support::LogCapture logs;
    support::TestServices services;
    client::AppPaths paths{services.roots()};
    client::TelemetryRepository telemetry{paths};
    client::EnvstatusRepository envstatus{paths};
    std::unique_ptr<client::MeasurementChartBloc> bloc =
        std::make_unique<client::MeasurementChartBloc>(paths, services->clock());
    QList<MeasurementChartState> states;
};

}  // namespace chart_test
