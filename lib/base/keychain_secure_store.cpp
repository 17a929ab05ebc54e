/*
 * Stores secrets through QtKeychain, with a new job for each operation, and moves to an in-memory
 * map once an error counts as having no keychain. Each operation checks _inMemory, awaits its job
 * through run(), then lets _fallBackOn decide whether a failure ends the call or sends it on to
 * the map. The switch lasts for the object's lifetime, and the map holds only values written from
 * then on.
 */
#include "base/keychain_secure_store.h"

#include "base/log.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace client {
namespace {

// Code after run() may still be executing inside the job's finished signal, so a plain delete
// could destroy the sender in mid-emission.
struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <typename J>
std::unique_ptr<J, JobDeleter> makeJob(const QString& service, const QString& key)
{
    std::unique_ptr<J, JobDeleter> job(new J(service));
    // A QtKeychain job deletes itself after finishing by default, but callers read error() and
    // textData() after that point.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// A job may finish inside start() on some backends, so the first signal is caught either way.
QCoro::Task<> run(QKeychain::Job* job)
{
    bool done = false;
    const auto connection = QObject::connect(job, &QKeychain::Job::finished, job, [&done] { done = true; });
    job->start();
    // If start() already emitted finished, awaiting it now would never resume.
    if (!done)
        co_await qCoro(job, &QKeychain::Job::finished);
    QObject::disconnect(connection);
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : _service(std::move(service)) {}

bool KeychainSecureStore::_fallBackOn(int error, const QString& reason)
{
    // Another error, such as AccessDenied, fails just the one call and leaves the keychain in use.
    if (error != QKeychain::NoBackendAvailable && error != QKeychain::NotImplemented && error != QKeychain::OtherError)
        return false;
    // Operations that overlap the switch can arrive here later; they also get true, but without a
    // second warning.
    if (!_inMemory) {
        _inMemory = true;
        warnLog(QStringLiteral("No system keychain (%1): cloud tokens are kept in memory for this run").arg(reason));
    }
    return true;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    if (!_inMemory) {
        auto job = makeJob<QKeychain::ReadPasswordJob>(_service, key);
        co_await run(job.get());
        if (job->error() == QKeychain::NoError)
            co_return job->textData();
        // A missing entry is a normal answer, so it is tested first and never causes the switch to
        // memory.
        if (job->error() == QKeychain::EntryNotFound || !_fallBackOn(job->error(), job->errorString()))
            co_return std::nullopt;
    }
    const auto it = _memory.constFind(key);
    co_return it == _memory.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<bool> KeychainSecureStore::write(QString key, QString value)
{
    if (!_inMemory) {
        auto job = makeJob<QKeychain::WritePasswordJob>(_service, key);
        job->setTextData(value);
        co_await run(job.get());
        if (job->error() == QKeychain::NoError)
            co_return true;
        if (!_fallBackOn(job->error(), job->errorString()))
            co_return false;
    }
    _memory.insert(key, value);
    co_return true;
}

QCoro::Task<bool> KeychainSecureStore::remove(QString key)
{
    if (!_inMemory) {
        auto job = makeJob<QKeychain::DeletePasswordJob>(_service, key);
        co_await run(job.get());
        // An entry that is already gone counts as removed.
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
            co_return true;
        if (!_fallBackOn(job->error(), job->errorString()))
            co_return false;
    }
    _memory.remove(key);
    co_return true;
}

}  // namespace client
