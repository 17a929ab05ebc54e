#pragma once

// A target store on temporary roots for one instrument, over a real WyApiClient and
// a FakeInstrument, with a scripted stand-in for the pan/tilt calls.

#include "repository/store_fixture.h"
#include "state/target_repository.h"
#include "state/wy_device_bloc.h"
#include "store/target_pan_tilt_calls.h"

class ScriptedPanTilt final : public client::TargetPanTiltCalls {
public:
    QCoro::Task<std::optional<client::ApiError>> setTargetCruisePath(client::TargetCruisePlacement placement) override
    {
        placements.append(placement);
        co_return placementAnswer;
    }
    QCoro::Task<> setTargetRole(QList<client::TargetRoleEntry> targets) override
    {
        roles.append(targets);
        co_return;
    }

    std::optional<client::ApiError> placementAnswer;  // none: accepted
    QList<client::TargetCruisePlacement> placements;
    QList<QList<client::TargetRoleEntry>> roles;
};

class TargetStoreTest : public StoreTest {
protected:
    static constexpr const char* kDevice = "WY0001";

    // The instrument reports `model` in its profile (and its attributes).
    void setModel(const QString& model) { instrument.profile["model"] = client::str(model); }

    // A target of camera 0 with a measured distance.
    static client::Target target(const QString& id, const QString& name = QStringLiteral("t"))
    {
        client::Target t = client::Target::create(name, client::DisplayRect{100, 100, 200, 200}, id);
        t.actualMeasureDistance = 12.5;
        return t;
    }
    static client::Json targetJson(const QString& id, const QString& name = QStringLiteral("t"))
    {
        return target(id, name).convertToJson();
    }

    // The ids and names in the cache, in stored order; none when it cannot be read.
    std::optional<QStringList> cachedIds()
    {
        const auto cached = support::await(store.getTargetsCache());
        if (!cached)
            return std::nullopt;
        QStringList out;
        for (const auto& t : *cached)
            out << t.targetId + QLatin1Char(':') + t.name;
        return out;
    }
    // Puts rows into the cache as a load from the instrument does. The replacement is
    // queued on the file before loadTargets returns, so later reads see it.
    void seedCache(const client::Json& targets)
    {
        instrument.targets = targets;
        (void)support::await(store.loadTargets());
    }

    // Cache writes started without waiting end before the files and the fakes go.
    void TearDown() override
    {
        (void)support::await(database.database().query(QStringLiteral("SELECT 1")));
        (void)support::await(store.database(QString::fromLatin1(kDevice)).query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    client::WyDeviceBloc device{QString::fromLatin1(kDevice), QStringLiteral("127.0.0.1"), repository, api};
    ScriptedPanTilt panTilt;
    client::TargetRepository store{device, api, panTilt, paths, clock};
};
