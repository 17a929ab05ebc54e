#pragma once

// The targets of one instrument: read from and written to the instrument, and cached
// in "target.db" in the instrument's folder. Bound to the instrument's WyDeviceBloc,
// whose current state gives the instrument id (the folder) and the model (whether
// pan/tilt rules apply). The instrument calls go to whichever instrument `api` talks
// to now. UI thread only; the statements run on the file's worker thread, and the
// connection, once open, stays open for the run.
//
// The instrument decides success and the cache follows it: a failed cache write is
// logged and never undoes or reports an instrument change.
//
// Failures of the instrument calls throw ApiException carrying rpcFailureText;
// deleteTargets passes the client's failure on as it is. Cancelled always passes.
//
// The coroutines read the holder and the repository before their first wait and
// only long-lived objects (the client, the clock, the pan/tilt calls, the open
// database) after it, so a repository destroyed meanwhile is never touched.

#include "base/app_paths.h"
#include "base/json.h"
#include "model/target.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

class Clock;
class SqliteDatabase;
class TargetPanTiltCalls;
class WyApiClient;
class WyDeviceBloc;
struct ApiError;
namespace detail {
struct TargetStoreContext;
}

class TargetRepository final {
public:
    // The client, the clock and the pan/tilt calls live for the whole run.
    TargetRepository(WyDeviceBloc& device, WyApiClient& api, TargetPanTiltCalls& panTilt, AppPaths paths,
                     Clock& clock);

    // The cached targets in stored order; none (logged) when the cache cannot be read.
    [[nodiscard]] QCoro::Task<std::optional<QList<Target>>> getTargetsCache();

    // The instrument's targets. The cache is replaced in the background, in one
    // transaction; the list is returned without waiting for it. When several targets
    // share an id the last one is cached; when the replacement fails the cache is
    // emptied rather than left showing targets the instrument may no longer have.
    [[nodiscard]] QCoro::Task<QList<Target>> loadTargets();

    // Adds the target on the instrument, then on a rotatable instrument places it on
    // its cruise point when both are set, then caches it when it has an id. An
    // ApiError means it was added but the placement was refused.
    [[nodiscard]] QCoro::Task<std::optional<ApiError>> saveTarget(Target target);
    // Changes the target on the instrument, places it, sets its role on a rotatable
    // instrument, then rewrites its cached row. A refused placement is returned at
    // once: no role is sent and the cache keeps the old row.
    [[nodiscard]] QCoro::Task<std::optional<ApiError>> updateTarget(Target target);
    [[nodiscard]] QCoro::Task<> deleteTargets(QStringList targetIds);

    // A ready request {"method", "params"}; the reply body, which must be an object.
    // A reply naming a refusing code fails initializeTarget (not wyTestTarget).
    [[nodiscard]] QCoro::Task<Json> initializeTarget(Json request);
    [[nodiscard]] QCoro::Task<Json> wyTestTarget(Json request);

    // The open "target.db" of an instrument (opened on first use).
    [[nodiscard]] SqliteDatabase& database(const QString& deviceId);

private:
    [[nodiscard]] QString _deviceId() const;
    [[nodiscard]] detail::TargetStoreContext _context();

    QPointer<WyDeviceBloc> _device;
    WyApiClient& _api;
    TargetPanTiltCalls& _panTilt;
    AppPaths _paths;
    Clock& _clock;
};

}  // namespace client
