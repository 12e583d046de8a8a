/*
 * Turns QtKeychain's signal-based jobs into awaitable calls. Each operation builds one job for the
 * service and key, and a shared helper starts it, waits for its end and returns the error code,
 * which the operation maps to its own result.
 */
#include "auth/store/keychain_secure_storage.h"

#include "common/signal_await.h"

#include <qt6keychain/keychain.h>

namespace {

// Runs a keychain job to its end; the job is deleted afterwards.
QCoro::Task<QKeychain::Error> run(QKeychain::Job *job)
{
    // The job must outlive its finished signal, as its error and text are read afterwards.
    job->setAutoDelete(false);
    std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> owned(job, [](QKeychain::Job *j) { j->deleteLater(); });
    // A job may finish inside start() (no keychain at all), so listen first.
    auto finished = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [finished] { *finished = true; });
    job->start();
    if (!*finished)
        co_await nextSignal(job, &QKeychain::Job::finished);
    co_return job->error();
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : service_(std::move(service)) {}

QCoro::Task<SecureKeyValueStorage::ReadResult> KeychainSecureStorage::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    QPointer<QKeychain::ReadPasswordJob> guard(job);
    const QKeychain::Error error = co_await run(job);
    if (error == QKeychain::EntryNotFound)
        co_return ReadResult{ReadStatus::Missing, {}};
    if (error != QKeychain::NoError || !guard)
        co_return ReadResult{ReadStatus::Failed, {}};
    // run() only schedules the deletion for the event loop, so the text is still readable here;
    // the guard covers a job destroyed earlier.
    co_return ReadResult{ReadStatus::Found, guard->textData()};
}

QCoro::Task<bool> KeychainSecureStorage::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    co_return co_await run(job) == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecureStorage::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const QKeychain::Error error = co_await run(job);
    // An entry that was not there counts as removed.
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}
