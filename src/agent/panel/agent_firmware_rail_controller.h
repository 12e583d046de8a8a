#pragma once

#include "agent/panel/agent_flash_progress_scope.h"
#include "agent/panel/agent_image_save_dialog.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AgentChatSession;
class AgentPanelController;

// The firmware card of a board agent's side rail: the session's firmware records with
// what a card shows, which record the user flashes from a card, which the agent waits
// to flash or is flashing, the one whose success is being celebrated, and the card's
// actions (flash, share to the workshop, download, delete, and the answers to the
// agent's flash). One flash from a card at a time; while any flash runs no card starts
// another, shares or downloads.
class AgentFirmwareRailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The panel's controller makes it")
    // [{ id, label, sizeText, timeText }] in the session's order.
    Q_PROPERTY(QVariantList records READ records NOTIFY recordsChanged)
    Q_PROPERTY(int count READ count NOTIFY recordsChanged)
    Q_PROPERTY(QString flashingRecordId READ flashingRecordId NOTIFY stateChanged)
    Q_PROPERTY(QString pendingRecordId READ pendingRecordId NOTIFY stateChanged)
    Q_PROPERTY(QString agentFlashingRecordId READ agentFlashingRecordId NOTIFY stateChanged)
    Q_PROPERTY(bool flashBusy READ flashBusy NOTIFY stateChanged)
    Q_PROPERTY(QString celebratingRecordId READ celebratingRecordId NOTIFY stateChanged)
    // The boards screen's flash progress; none outside it (the bar stays empty).
    Q_PROPERTY(AgentFlashProgress *progress READ progress NOTIFY progressChanged)

public:
    using Confirmation = std::function<QCoro::Task<bool>(QVariantMap options)>;
    using SaveDialog = std::function<std::shared_ptr<AgentImageSaveDialog>()>;

    static constexpr int kCelebrationMs = 2000;

    explicit AgentFirmwareRailController(AgentPanelController *panel);

    void setSession(AgentChatSession *session);
    void setProgress(AgentFlashProgress *progress);

    // Now, for the build times; the system clock unless a test sets another.
    std::function<QDateTime()> clock;
    // The application's confirmation dialog unless a test sets another.
    Confirmation confirm;
    // The application's save dialog unless a test sets another.
    SaveDialog saveDialog;

    QVariantList records() const;
    int count() const { return int(ids_.size()); }
    QString flashingRecordId() const { return flashingRecordId_.value_or(QString()); }
    QString pendingRecordId() const;
    QString agentFlashingRecordId() const;
    bool flashBusy() const { return flashingRecordId_.has_value() || !agentFlashingRecordId().isEmpty(); }
    QString celebratingRecordId() const { return celebratingRecordId_.value_or(QString()); }
    AgentFlashProgress *progress() const { return progress_; }
    const QStringList &ids() const { return ids_; }

    QCoro::Task<> flash(QString id);
    QCoro::Task<> share(QString id);
    QCoro::Task<> download(QString id);
    QCoro::Task<> remove(QString id);
    Q_INVOKABLE void requestFlash(const QString &id) { flash(id); }
    Q_INVOKABLE void requestShare(const QString &id) { share(id); }
    Q_INVOKABLE void requestDownload(const QString &id) { download(id); }
    Q_INVOKABLE void requestRemove(const QString &id) { remove(id); }
    Q_INVOKABLE void approve();
    Q_INVOKABLE void reject();

    // Crowns the record's card for 2 s; another success moves it and starts the 2 s again.
    void startCelebration(const QString &id);

Q_SIGNALS:
    void recordsChanged();
    void stateChanged();
    void progressChanged();
    // A flash from a card succeeded.
    void flashSucceeded(const QString &id);

private:
    void readSession();
    bool onScreen() const;
    QCoro::Task<> saveImage(QString id, bool toWorkshop);
    std::optional<QString> labelOf(const QString &id) const;

    AgentPanelController *panel_;
    QPointer<AgentChatSession> session_;
    QMetaObject::Connection sessionConnection_;
    QPointer<AgentFlashProgress> progress_;
    QStringList ids_;
    QVariantList records_;
    std::optional<QString> flashingRecordId_;
    std::optional<QString> celebratingRecordId_;
    QTimer celebrationTimer_;
};
