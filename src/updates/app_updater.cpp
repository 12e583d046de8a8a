/*
 * Carries one offered update from the offer to the restart, publishing phase, message and progress
 * through a single changed signal. start() asks the installer for a blocking reason, takes the
 * stage's lock, lets the stage fetch and verify the archive, and has the installer unpack it;
 * restartIntoUpdate() later installs the bundle this yields. Both are coroutines, so the object
 * may be cancelled or destroyed while they wait: a start remembers its run number and, after a
 * wait, touches the object only if it still lives and the number is current.
 */
#include "updates/app_updater.h"

#include "common/pending_store_writes.h"
#include "network/orvex_http_client.h"
#include "updates/update_stage_exception.h"

#include <QDebug>
#include <QPointer>

AppUpdater::AppUpdater(AppUpdateInfo info, QObject *parent) : AppUpdater(std::move(info), Options{}, parent) {}

AppUpdater::AppUpdater(AppUpdateInfo info, Options options, QObject *parent)
    : QObject(parent)
    , info_(std::move(info))
    , options_(std::move(options))
{
    if (!options_.installer)
        options_.installer = defaultAppInstaller();
    if (!options_.createHttpClient)
        options_.createHttpClient = [] { return createOrvexHttpClient(); };
    if (!options_.flushPendingWrites)
        options_.flushPendingWrites = [] { return PendingStoreWrites::flushAll(); };
}

AppUpdater::~AppUpdater()
{
    if (stage_)
        stage_->close();
}

// Message and progress are replaced on each call, so a phase given neither drops what the last one
// showed. The signal comes last, when all three fields agree.
void AppUpdater::set(AppUpdatePhase::Value phase, const QString &message, std::optional<double> progress)
{
    phase_ = phase;
    message_ = message;
    progress_ = progress;
    Q_EMIT changed();
}

QCoro::Task<> AppUpdater::start()
{
    using namespace AppUpdatePhase;
    // ReadyToRestart is in the list because its lock and unpacked bundle are still waiting for the
    // restart.
    if (phase_ == Downloading || phase_ == Verifying || phase_ == Installing || phase_ == ReadyToRestart)
        co_return;
    // A second start made while the first still awaits the blocking reason passes the check above;
    // the new number makes the first one give up.
    const quint64 run = ++run_;
    if (!info_.canInstallInPlace()) {
        set(ManualOnly, QStringLiteral("当前系统暂不支持应用内更新，请从下载页获取新版本。"));
        co_return;
    }
    QPointer<AppUpdater> self(this);
    // An own reference, as the updater may be destroyed during a wait.
    const std::shared_ptr<AppInstaller> installer = options_.installer;
    QCoro::Task<std::optional<QString>> asking = installer->blockingReason();
    const std::optional<QString> reason = co_await std::move(asking);
    if (!self || run != run_)
        co_return;
    if (reason) {
        set(ManualOnly, *reason);
        co_return;
    }
    if (!stage_)
        stage_ = std::make_unique<UpdateStage>(installer->stageDirectory(), options_.createHttpClient(),
                                               options_.idleTimeout);
    QCoro::Task<bool> locking = stage_->tryLock();
    const bool locked = co_await std::move(locking);
    if (!self || run != run_)
        co_return;
    if (!locked) {
        set(Failed, QStringLiteral("另一个窗口正在更新，请稍候。"));
        co_return;
    }
    set(Downloading, QString(), 0.0);

    // Events of an abandoned run are dropped here, so a late one cannot overwrite the phase that
    // cancel() has set.
    UpdateStageEventSink sink = [self, run](const UpdateStageProgress &event) {
        if (self && run == self->run_)
            self->applyStageEvent(event);
    };
    std::optional<QString> streamError;
    try {
        QCoro::Task<> preparing = stage_->prepare(info_, sink);
        co_await std::move(preparing);
    } catch (const OrvexException &error) {
        streamError = error.message();
    } catch (const std::exception &) {
        streamError = QStringLiteral("下载更新失败，请稍后重试。");
    }
    if (!self || run != run_)
        co_return; // cancelled meanwhile: the cancel has released the lock
    if (streamError)
        set(Failed, *streamError);

    // Only the stage's ready event leads to Installing; after a failure the phase is Failed and
    // control skips to the unlock below.
    if (phase_ == Installing) {
        std::optional<QString> failure;
        try {
            QCoro::Task<QString> unpacking = installer->unpack(stage_->stagedArchiveFor(info_));
            const QString bundle = co_await std::move(unpacking);
            if (!self || run != run_)
                co_return;
            newBundle_ = bundle;
            set(ReadyToRestart); // the lock stays held until the process ends
            co_return;
        } catch (const UpdateStageException &error) {
            failure = error.message();
        } catch (const OrvexException &error) {
            failure = QStringLiteral("安装准备失败：") + error.message();
        } catch (const std::exception &) {
            failure = QStringLiteral("安装准备失败，请稍后重试。");
        }
        if (!self || run != run_)
            co_return;
        set(Failed, *failure);
    }
    QCoro::Task<> unlocking = stage_->unlock();
    co_await std::move(unlocking);
}

void AppUpdater::applyStageEvent(const UpdateStageProgress &event)
{
    using namespace AppUpdatePhase;
    switch (event.phase) {
    case UpdateStagePhase::downloading:
        set(Downloading, QString(), event.fraction());
        break;
    case UpdateStagePhase::verifying:
        set(Verifying, event.message);
        break;
    case UpdateStagePhase::ready:
        set(Installing);
        break;
    case UpdateStagePhase::failed:
        set(Failed, event.message);
        break;
    }
}

void AppUpdater::cancel()
{
    // Raised before the stage is told, so that events it sends while stopping already count as
    // outdated.
    ++run_;
    if (stage_)
        stage_->cancel();
    set(AppUpdatePhase::Available);
    if (stage_)
        stage_->unlock(); // completes at once
}

QCoro::Task<> AppUpdater::restartIntoUpdate()
{
    if (!newBundle_ || phase_ != AppUpdatePhase::ReadyToRestart || restarting_)
        co_return;
    QPointer<AppUpdater> self(this);
    // Keeps a second request from starting another swap while the flush or the install is awaited.
    restarting_ = true;
    const std::shared_ptr<AppInstaller> installer = options_.installer;
    const QString bundle = *newBundle_;
    // Settings and conversations still being written must reach the disk first.
    const std::function<QCoro::Task<>()> flush = options_.flushPendingWrites;
    QCoro::Task<> flushing = flush();
    co_await std::move(flushing);
    if (!self)
        co_return;
    std::optional<QString> swapFailure;
    try {
        QCoro::Task<> installing = installer->installAndRelaunch(bundle);
        co_await std::move(installing);
    } catch (const MacOsSwapException &error) {
        swapFailure = error.message() + QStringLiteral(" 请从下载页手动更新。");
    } catch (...) {
        // The phase is still ReadyToRestart, so clearing the flag allows another attempt.
        if (self)
            self->restarting_ = false;
        throw;
    }
    if (!self)
        co_return;
    restarting_ = false;
    if (swapFailure) {
        set(AppUpdatePhase::Failed, *swapFailure);
        // The swap failed and the process lives on, so the lock is given back for a new start().
        QCoro::Task<> unlocking = stage_->unlock();
        co_await std::move(unlocking);
    }
}

void AppUpdater::dispose()
{
    ++run_;
    if (stage_) {
        stage_->cancel();
        stage_->close();
    }
    disconnect(this, &AppUpdater::changed, nullptr, nullptr);
}

// QCoro tasks run eagerly and go on when their handle is dropped, so the result needs no keeping.
void AppUpdater::requestStart() { start(); }

void AppUpdater::requestRestartIntoUpdate()
{
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while captures would die with the temporary lambda at the first suspension.
    [](QPointer<AppUpdater> updater) -> QCoro::Task<> {
        try {
            if (updater) {
                QCoro::Task<> restarting = updater->restartIntoUpdate();
                co_await std::move(restarting);
            }
        } catch (const std::exception &error) {
            qWarning().noquote() << "OrvexDeck: restarting into the update failed:" << error.what();
        }
    }(QPointer<AppUpdater>(this));
}
