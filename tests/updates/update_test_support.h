/*
 * Lets an update test run a preparation from start to finish without a real release. serveArchive
 * publishes deterministic bytes together with a matching AppUpdateInfo; startPreparation hands
 * that to an UpdateStage and returns at once with a shared record that fills while the event loop
 * runs. prepareToEnd adds the wait for tests that need just the outcome, while startPreparation
 * suits those that act midway.
 */
#pragma once

#include "common/sha256_hasher.h"
#include "support/coro_test_support.h"
#include "update_feed_server.h"
#include "updates/update_stage.h"

#include <QNetworkAccessManager>
#include <QRandomGenerator>

#include <optional>
#include <vector>

// An archive of `size` pseudo-random bytes, served at `path`, and the update that offers it.
struct ServedArchive {
    QByteArray bytes;
    AppUpdateInfo info;
};

// The hash and size are taken from the very bytes that are served, so the offer is consistent
// until a test alters one of them. The same seed and size give the same bytes on each run.
inline ServedArchive serveArchive(UpdateFeedServer &server, const QString &path, qint64 size, quint32 seed = 7)
{
    ServedArchive archive;
    archive.bytes.resize(size);
    QRandomGenerator random(seed);
    for (qint64 i = 0; i < size; ++i)
        archive.bytes[i] = char(random.bounded(256));
    server.serveBytes(path, archive.bytes);
    Sha256Hasher hasher;
    hasher.addData(archive.bytes);
    archive.info.version = QStringLiteral("1.0.0");
    archive.info.url = server.url(path).toString();
    archive.info.sha256 = hasher.hexDigest();
    archive.info.size = size;
    return archive;
}

// What one preparation reported, and the error that ended it, if any.
struct PreparationRecord {
    std::vector<UpdateStageProgress> events;
    std::optional<QString> error;
    bool finished = false;

    // Needs at least one recorded event, since back() on an empty vector is undefined.
    const UpdateStageProgress &last() const { return events.back(); }
};

// info and record are taken by value because the coroutine outlives the caller's statement; stage
// is a bare pointer and has to stay alive until finished is set.
inline QCoro::Task<> recordPreparation(UpdateStage *stage, AppUpdateInfo info,
                                       std::shared_ptr<PreparationRecord> record)
{
    UpdateStageEventSink sink = [record](const UpdateStageProgress &event) { record->events.push_back(event); };
    try {
        QCoro::Task<> preparing = stage->prepare(std::move(info), sink);
        co_await std::move(preparing);
    } catch (const OrvexException &error) {
        record->error = error.message();
    } catch (const std::exception &error) {
        record->error = QString::fromUtf8(error.what());
    }
    // Reached after success and after a caught error alike, so waiters look at error to tell them
    // apart.
    record->finished = true;
}

inline std::shared_ptr<PreparationRecord> startPreparation(UpdateStage &stage, const AppUpdateInfo &info)
{
    auto record = std::make_shared<PreparationRecord>();
    recordPreparation(&stage, info, record);
    return record;
}

inline PreparationRecord prepareToEnd(UpdateStage &stage, const AppUpdateInfo &info)
{
    auto record = startPreparation(stage, info);
    // The wait's result is not checked here: after a timeout the returned copy still has finished
    // false.
    spinUntil([&] { return record->finished; }, 60000);
    return *record;
}

inline std::unique_ptr<QNetworkAccessManager> loopbackClient()
{
    auto client = std::make_unique<QNetworkAccessManager>();
    // Keeps a proxy configured on the machine from intercepting requests to the local server.
    client->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    return client;
}
