#pragma once

#include "updates/app_update_info.h"
#include "updates/archive_download.h"
#include "updates/update_lock.h"
#include "updates/update_stage_progress.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

inline constexpr const char *updateStageDirName = ".orvexdeck-update";

// The folder beside the application in which an offered update is downloaded,
// resumed, checked against its size and SHA-256 and kept until it is installed. It
// also carries the update lock.
class UpdateStage : public QObject {
    Q_OBJECT
public:
    UpdateStage(QString directory, std::unique_ptr<QNetworkAccessManager> client,
                std::chrono::milliseconds idleTimeout, QObject *parent = nullptr);
    ~UpdateStage() override;

    const QString &directory() const { return directory_; }

    QCoro::Task<bool> tryLock();
    QCoro::Task<> unlock();
    QString lockFile() const { return lock_.lockFile(); }

    // Where the verified archive of info lies: the last segment of the address's path
    // when it is a plain file name, else "update.bin".
    QString stagedArchiveFor(const AppUpdateInfo &info) const;

    // Produces a verified archive at stagedArchiveFor(info), reporting every step to
    // onEvent (one subscriber). Download and verification failures are `failed`
    // events; anything else (a disk that refuses the file) ends the task with its error.
    QCoro::Task<> prepare(AppUpdateInfo info, UpdateStageEventSink onEvent);

    // Stops the running preparation at its next chunk or wake-up.
    void cancel();
    // Cancels and lets go of the HTTP client.
    void close();

Q_SIGNALS:
    void preparationEnded();

private:
    QCoro::Task<> runPreparation(AppUpdateInfo info, UpdateStageEventSink onEvent,
                                 std::shared_ptr<CancelSignal> cancel);

    QString directory_;
    std::unique_ptr<QNetworkAccessManager> client_;
    std::chrono::milliseconds idleTimeout_;
    UpdateLock lock_;
    std::shared_ptr<CancelSignal> cancel_;
    bool preparing_ = false;
    std::shared_ptr<PartDigest> partDigest_ = std::make_shared<PartDigest>();
};
