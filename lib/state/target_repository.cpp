/*
 * Reads and changes one instrument's targets over RPC and keeps a copy of them in a SQLite file.
 * An instrument call first takes a context from the repository, and a coroutine in the unnamed
 * namespace then works with its own copy of that context. Within a change the instrument comes
 * first and the cache second: a failure on the instrument leaves before cacheStep is reached,
 * while a failed cache job ends in the log. Cache jobs run on the file's worker thread, so they
 * capture values and touch neither the repository nor the holder.
 */
#include "state/target_repository.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/sqlite_database.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "state/wy_device_bloc.h"
#include "store/device_databases.h"
#include "store/rpc_failure.h"
#include "store/target_pan_tilt_calls.h"
#include "store/target_rows.h"

#include <exception>
#include <functional>

namespace client {

// Everything an operation uses, taken from the repository before its first wait.
struct detail::TargetStoreContext {
    QString deviceId;
    // Goes null when the holder is destroyed, so code that runs after a wait reaches it through
    // holder().
    QPointer<WyDeviceBloc> device;
    WyApiClient* api = nullptr;
    TargetPanTiltCalls* panTilt = nullptr;
    Clock* clock = nullptr;
    SqliteDatabase* db = nullptr;  // null when the file could not be reached
    // Set when db stays null; cacheStep and getTargetsCache log it as the reason.
    QString dbFailure;
};

namespace {

// One registry for the process, shared by the repositories, so coming back to an instrument finds
// the connection that is already open.
DeviceDatabases& targetDatabases()
{
    // Never destroyed: a worker may still close a file while the process ends.
    static auto* databases =
        new DeviceDatabases(QStringLiteral("target.db"), QStringLiteral("数据库路径: "), targetSchema());
    return *databases;
}

// A row whose id is already stored is replaced whole, so one statement serves new and known
// targets. The placeholders follow targetWrittenColumns(), and targetRowValues() must give its
// values in that same order.
QString upsertSql()
{
    const QStringList& columns = targetWrittenColumns();
    return QStringLiteral("INSERT OR REPLACE INTO target (%1) VALUES (%2)")
        .arg(columns.join(QStringLiteral(", ")), SqliteDatabase::placeholders(columns.size()));
}

// The first written column must be target_id: it is left out of the SET list and bound last, for
// the WHERE. Columns target_id, a, b would give SET a = ?, b = ? WHERE target_id = ?.
QString updateSql()
{
    QStringList sets;
    for (const QString& column : targetWrittenColumns().mid(1))
        sets << column + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE target SET %1 WHERE target_id = ?").arg(sets.join(QStringLiteral(", ")));
}

using Context = detail::TargetStoreContext;

// Throws Cancelled once the holder is gone. Call it again after a wait instead of keeping the
// reference, since the holder can be destroyed meanwhile.
WyDeviceBloc& holder(const Context& c)
{
    if (!c.device)
        throw Cancelled();
    return *c.device;
}

// Runs a cache step; a failure only writes `failurePrefix` and the error.
QCoro::Task<bool> cacheStep(Context c, std::function<void(SqliteConnection&)> job, QString failurePrefix)
{
    // Starts as the reason the file could not be opened, so a null db and a failed job share the
    // log line below.
    QString failure = c.dbFailure;
    if (c.db) {
        try {
            co_await c.db->run(std::move(job));
            co_return true;
        } catch (const std::exception& e) {
            failure = describeError(e);
        }
    }
    debugLog(failurePrefix + failure);
    co_return false;
}

// The list from the instrument in place of the cached one, in one transaction. When
// that fails the old rows may hold targets the instrument no longer has, so they go
// too, in the same job: no read sees them in between.
void replaceRows(SqliteConnection& db, const QList<Target>& targets, qint64 nowMs)
{
    try {
        // The insert is prepared once and bound anew for each target. Ids 1, 2, 2 run it three
        // times and leave two rows, with the later values under 2.
        db.transaction([&] {
            db.execute(QStringLiteral("DELETE FROM target"));
            SqliteStatement insert = db.statement(upsertSql());
            for (const Target& target : targets) {
                insert.bindAll(targetRowValues(target, nowMs));
                insert.run();
            }
        });
    } catch (const std::exception&) {
        try {
            db.execute(QStringLiteral("DELETE FROM target"));
        } catch (const std::exception& e) {
            db.log(QStringLiteral("清空标靶缓存失败: ") + QString::fromUtf8(e.what()));
        }
        // Passes on the transaction's failure, not one from the delete above, so cacheStep logs
        // the first cause.
        throw;
    }
}

QCoro::Task<> replaceCache(Context c, QList<Target> targets)
{
    const qint64 now = c.clock->nowMs();
    // The job holds its own copies because it runs on the worker thread. The time is read once, so
    // all rows of one list carry the same one.
    std::function<void(SqliteConnection&)> replace = [targets, now](SqliteConnection& db) {
        replaceRows(db, targets, now);
    };
    co_await cacheStep(c, std::move(replace), QString());
}

// Cancelled keeps its type so that callers can tell a stop from an error. Something that is not a
// std::exception also passes unchanged.
[[noreturn]] void rethrowConverted(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        throw ApiException(rpcFailureText(e));
    }
}

QCoro::Task<QList<Target>> loadTargets(Context c)
{
    debugLog(QStringLiteral("当前加载的标靶集所属设备Id: ") + c.deviceId);
    QList<Target> targets;
    std::exception_ptr failure;
    try {
        targets = co_await c.api->getTargets();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("loadTargets: 请求失败: ") + describeError(e));
        failure = std::current_exception();
    }
    if (failure)
        rethrowConverted(failure);
    // Reached only when the instrument answered, so a failed request leaves the old cache alone.
    // An empty list is an answer too and empties the cache. The launched task has its own copies
    // and may outlive this coroutine.
    launch(replaceCache(c, targets), QStringLiteral("replaceTargetCache"));
    co_return targets;
}

bool hasId(const QList<Target>& targets, const QString& id)
{
    return std::any_of(targets.begin(), targets.end(), [&](const Target& t) { return t.targetId == id; });
}

// The next free number after the count, as the instrument's own numbering would give.
QString nextFreeId(const QList<Target>& targets)
{
    // Counting starts at the size plus one and only goes up, so gaps below stay unfilled: ids 1, 2
    // and 4 have size 3, 4 is taken, and the result is 5. An empty list gives 1.
    qsizetype n = targets.size();
    QString id;
    do {
        id = QString::number(++n);
    } while (hasId(targets, id));
    return id;
}

// An empty result means either that there was nothing to place or that the placement was accepted.
// The target is a reference into the caller's frame, so await this task there and never launch it.
QCoro::Task<std::optional<ApiError>> placeOnCruisePoint(Context c, const Target& target)
{
    if (!target.cruisingPath || !target.cruisingPoint)
        co_return std::nullopt;
    TargetCruisePlacement placement;
    placement.cruisingPath = *target.cruisingPath;
    placement.cruisingPoint = *target.cruisingPoint;
    placement.targets = {target.targetId};
    // A target with this role is also named as the base point: for id 3, both targets and
    // basePointTarget carry 3.
    if (target.role == QLatin1String("RP"))
        placement.basePointTarget = target.targetId;
    co_return co_await c.panTilt->setTargetCruisePath(std::move(placement));
}

QCoro::Task<std::optional<ApiError>> saveTarget(Context c, Target target)
{
    std::optional<ApiError> result;
    std::exception_ptr failure;
    try {
        const QString model = co_await holder(c).getDeviceModel();
        if (DeviceSpec::checkRotatable(model)) {
            // The placement below names the target by id, so a rotatable instrument needs one
            // before the add. Finding it loads the whole list, which also refreshes the cache. The
            // branch for other models sends an empty id as it is.
            if (target.targetId.isEmpty()) {
                const QList<Target> current = co_await loadTargets(c);
                target.targetId = nextFreeId(current);
            }
            co_await c.api->addTarget(target);
            if (auto refused = co_await placeOnCruisePoint(c, target)) {
                debugLog(QStringLiteral("设置标靶巡航路径失败: ") + refused->message.value_or(QStringLiteral("null")));
                // Kept as the result and not thrown: the instrument already has the target, so it
                // must still be cached.
                result = ApiError{refused->message};
            }
        } else {
            co_await c.api->addTarget(target);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowConverted(failure);
    // Only the branch for other models can arrive here without an id. With no key to store a row
    // under, the target reaches the cache with the next loadTargets().
    if (target.targetId.isEmpty())
        co_return result;
    const QVariantList values = targetRowValues(target, c.clock->nowMs());
    const QString id = target.targetId;
    std::function<void(SqliteConnection&)> write = [values](SqliteConnection& db) { db.execute(upsertSql(), values); };
    const QString writeFailed = QStringLiteral("保存target到数据库失败: ");
    const bool stored = co_await cacheStep(c, std::move(write), writeFailed);
    if (stored)
        debugLog(QStringLiteral("已将target保存到本地数据库: ") + id);
    co_return result;
}

QCoro::Task<std::optional<ApiError>> updateTarget(Context c, Target target)
{
    std::exception_ptr failure;
    try {
        QList<Target> changed{target};
        co_await c.api->setTargets(std::move(changed));
        if (auto refused = co_await placeOnCruisePoint(c, target))
            co_return refused;
        // Read from the current state without a wait, unlike the model in saveTarget; a missing
        // attribute counts as an empty model. The reference is used up before the next co_await,
        // during which the state may change.
        const auto& attribute = holder(c).state().deviceAttribute;
        if (DeviceSpec::checkRotatable(attribute ? attribute->model : QString())) {
            QList<TargetRoleEntry> roles{{target.targetId, target.role, target.linkId}};
            co_await c.panTilt->setTargetRole(std::move(roles));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowConverted(failure);
    // Same order as updateSql(): the leading id is dropped and appended last. An id with no cached
    // row changes nothing, as this is no upsert.
    QVariantList values = targetRowValues(target, c.clock->nowMs()).mid(1);
    values << target.targetId;
    std::function<void(SqliteConnection&)> update = [values](SqliteConnection& db) { db.execute(updateSql(), values); };
    const QString updateFailed = QStringLiteral("更新数据库中的target失败: ");
    const bool stored = co_await cacheStep(c, std::move(update), updateFailed);
    if (stored)
        debugLog(QStringLiteral("已更新本地数据库中的target: ") + target.toString());
    co_return std::nullopt;
}

QCoro::Task<> deleteTargets(Context c, QStringList ids)
{
    // A failure here ends the coroutine at once, with the cached rows untouched.
    co_await c.api->deleteTarget(ids);
    std::function<void(SqliteConnection&)> remove = [ids](SqliteConnection& db) {
        // Without ids the statement would stop after WHERE and not parse. Two ids give target_id =
        // ? OR target_id = ?, with the values bound in the same order.
        if (ids.isEmpty())
            return;
        QStringList conditions;
        QVariantList values;
        for (const QString& id : ids) {
            conditions << QStringLiteral("target_id = ?");
            values << id;
        }
        db.execute(QStringLiteral("DELETE FROM target WHERE ") + conditions.join(QStringLiteral(" OR ")), values);
    };
    const QString removeFailed = QStringLiteral("从数据库删除target失败: ");
    const bool deleted = co_await cacheStep(c, std::move(remove), removeFailed);
    if (deleted)
        debugLog(QStringLiteral("已从本地数据库删除target: [") + ids.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

// `judged`: a reply that names a refusing code fails too.
QCoro::Task<Json> sendPrepared(Context c, Json request, const char* failurePrefix, bool judged)
{
    std::exception_ptr failure;
    try {
        const HttpReply reply = co_await c.api->postRpc(std::move(request));
        // Thrown inside the try so that a refusal is logged and converted like a failed request.
        // When not judged, the refusing body is returned and the caller has to look at its code.
        if (judged && isExplicitRefusal(reply))
            throw RpcRefusedError(reply);
        co_return json::expectObject(reply.body, "reply body");
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = std::current_exception();
        if (failurePrefix)
            debugLog(QLatin1String(failurePrefix) + rpcFailureText(e));
    }
    rethrowConverted(failure);
}

}  // namespace

TargetRepository::TargetRepository(WyDeviceBloc& device, WyApiClient& api, TargetPanTiltCalls& panTilt,
                                   AppPaths paths, Clock& clock)
    : _device(&device), _api(api), _panTilt(panTilt), _paths(std::move(paths)), _clock(clock)
{
}

QString TargetRepository::_deviceId() const
{
    // Checked before anything is sent, so an operation on a closed instrument has no effect.
    if (!_device)
        throw Cancelled();
    return _device->state().deviceId;
}

SqliteDatabase& TargetRepository::database(const QString& deviceId)
{
    return targetDatabases().open(_paths, deviceId);
}

detail::TargetStoreContext TargetRepository::_context()
{
    const QString id = _deviceId();
    Context c{id, _device, &_api, &_panTilt, &_clock};
    // An unreachable file is noted instead of thrown, so the instrument calls still work without a
    // cache. A missing holder does throw, above: without its id there is no folder to open.
    try {
        c.db = &database(id);
    } catch (const std::exception& e) {
        c.dbFailure = describeError(e);
    }
    return c;
}

// An empty cache gives an empty list and an unreadable one gives no list, so the caller can tell
// them apart.
QCoro::Task<std::optional<QList<Target>>> TargetRepository::getTargetsCache()
{
    const Context c = _context();
    QString failure = c.dbFailure;
    if (c.db) {
        try {
            co_return co_await c.db->run([](SqliteConnection& db) {
                QList<Target> out;
                SqliteStatement rows = db.statement(targetSelect());
                while (rows.step())
                    out.append(readTargetRow(rows));
                return out;
            });
        } catch (const std::exception& e) {
            failure = describeError(e);
        }
    }
    debugLog(QStringLiteral("无法找到缓存数据:") + failure);
    co_return std::nullopt;
}

// Not a coroutine: the context is taken during the call, so a missing holder throws from the call
// itself and not from the task. The client:: is needed because the member hides the free function
// of the same name.
QCoro::Task<QList<Target>> TargetRepository::loadTargets()
{
    return client::loadTargets(_context());
}

QCoro::Task<std::optional<ApiError>> TargetRepository::saveTarget(Target target)
{
    return client::saveTarget(_context(), std::move(target));
}

QCoro::Task<std::optional<ApiError>> TargetRepository::updateTarget(Target target)
{
    return client::updateTarget(_context(), std::move(target));
}

QCoro::Task<> TargetRepository::deleteTargets(QStringList targetIds)
{
    return client::deleteTargets(_context(), std::move(targetIds));
}

// Logs a failure under its own prefix and judges the reply; wyTestTarget does neither and leaves
// both to its caller.
QCoro::Task<Json> TargetRepository::initializeTarget(Json request)
{
    return sendPrepared(_context(), std::move(request), "initializeTarget error:", true);
}

QCoro::Task<Json> TargetRepository::wyTestTarget(Json request)
{
    return sendPrepared(_context(), std::move(request), nullptr, false);
}

}  // namespace client
