#pragma once

#include "common/shared_outcome.h"
#include "embedded/workshop/workshop_api.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QString>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// Workshop pictures for every view of the process: each picture is fetched once per run
// (views that start while it loads share the load), kept in memory, and kept on disk in
// "workshop-media" for later runs. Only bytes that the image codecs recognise are kept:
// an empty or HTML answer is a failed load, and a failed load is forgotten so the next
// view asks again.
class WorkshopMediaCache {
public:
    static constexpr int kDisplayWidth = 600;
    static constexpr int kMaxDiskFiles = 240;
    // Pictures in memory are dropped least recently used beyond this many bytes.
    static constexpr qsizetype kMemoryBudgetBytes = 64 * 1024 * 1024;

    // The base folder of the disk cache; the application-support folder unless replaced.
    static std::function<QString()> diskDirectoryResolver;

    explicit WorkshopMediaCache(qsizetype memoryBudgetBytes = kMemoryBudgetBytes);
    ~WorkshopMediaCache();
    WorkshopMediaCache(const WorkshopMediaCache &) = delete;
    WorkshopMediaCache &operator=(const WorkshopMediaCache &) = delete;

    // The one cache every view uses.
    static WorkshopMediaCache &instance();

    // "<firmware id>/<media id>@<width>".
    static QString keyFor(const QString &firmwareId, const QString &mediaId, int width = kDisplayWidth);
    // The SHA-256 of the key's UTF-8 bytes in lower-case hexadecimal, then ".bin".
    static QString diskFileNameFor(const QString &key);
    // The disk cache folder ("workshop-media" in the resolver's folder).
    static QString diskDirectory();

    // The picture when it has loaded before in this run (a view shows it at once).
    std::optional<QByteArray> resolved(const QString &key);

    // The picture's bytes: from memory, else from the load already running for it, else
    // from disk, else fetched with api (which is used only before this call returns).
    QCoro::Task<QByteArray> load(WorkshopApi &api, QString token, QString firmwareId, QString mediaId,
                                 int width = kDisplayWidth);

    // Blocks until the disk writes started so far have finished (for tests and exit).
    void waitForDiskWrites();

private:
    using PendingLoad = SharedOutcome<QByteArray>;
    struct State {
        explicit State(qsizetype memoryBudgetBytes) : resolved(memoryBudgetBytes) {}
        QCache<QString, QByteArray> resolved;
        QHash<QString, std::shared_ptr<PendingLoad>> loads;
        QThreadPool diskWriter; // one thread: writes and clean-ups never overlap
    };

    static QCoro::Task<> finishLoad(std::shared_ptr<State> state, QString key, std::shared_ptr<PendingLoad> pending,
                                    QCoro::Task<QByteArray> fetching);

    std::shared_ptr<State> state_;
};
