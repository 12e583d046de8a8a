#pragma once

#include "lerobot/experience/lerobot_record_readiness.h"
#include "lerobot/output/lerobot_task_progress.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class LeRobotExperienceState;

// An episode control sent to the recorder, waiting for the recorder's next state: the
// phase it was sent in and what the episode button says meanwhile.
struct LeRobotPendingEpisodeAction {
    LeRobotTaskPhase phase = LeRobotTaskPhase::recording;
    qint64 phaseChangesWhenSent = 0;
    QString label;
};

// The step "采集" and the record page: whether recording may start and why not, the
// dataset folder continued, refused when interrupted or replaced by a fresh project, the
// start sequence (free space, ports, the page's camera previews let go, cameras, the
// motion-safety question), the episode controls written to the recorder and the safe
// stop, then the dataset's verification.
class LeRobotRecordStep : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    // The page's and the step's inputs (see view()).
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)

public:
    LeRobotRecordStep(LeRobotExperienceState &state, QObject *parent = nullptr);

    // readiness, ready, issue, repairLabel, canRecord, busy, recorderActive, stopLabel,
    // episodeControls, primaryEpisodeLabel, phase, phaseWord, guide {title, text, tone},
    // project {name, line, upload, fps}, datasetReady, progress {fraction, detail},
    // metrics [{label, value}], idleNote, cameras [{id, label, detail, selected}],
    // camera {id, label, status}, previewInterpreter, fields {…}, taskPresets,
    // advancedTask {title, message}, videoCodecOptions [{value, label}], status, error.
    QVariantMap view() const;
    LeRobotRecordConditions conditions() const;
    bool busy() const;
    bool releasingCameraPreview() const { return releasingCameraPreview_; }
    const std::optional<LeRobotPendingEpisodeAction> &pendingEpisodeAction() const { return pending_; }

    QCoro::Task<> runRecord();
    Q_INVOKABLE void start() { runRecord(); }
    // A ready dataset is continued, an interrupted one refused; whether to go on.
    bool prepareDestination();
    // A fresh local project next to the current one, whose files stay where they are.
    void repairDestination();
    Q_INVOKABLE void repairIssue();

    // The episode controls: end the episode (or the reset), record it again, finish.
    Q_INVOKABLE void episodeDone();
    Q_INVOKABLE void episodeRedo();
    Q_INVOKABLE void stopGracefully();
    // The stop button: the safe stop first, then the forced one; other tasks stop at once.
    Q_INVOKABLE void stop();
    void sendControl(const QString &line, const QString &message);

    // The Hugging Face login with the token the login dialog returned.
    Q_INVOKABLE void login(const QString &token);
    Q_INVOKABLE void selectCamera(const QString &id);
    // The step's fields: numbers by profile field name, switches and texts likewise.
    Q_INVOKABLE void setNumber(const QString &field, qint64 value);
    Q_INVOKABLE void setFlag(const QString &field, bool on);
    Q_INVOKABLE void setText(const QString &field, const QString &text);
    // A choice field by the member's name ("videoCodec").
    Q_INVOKABLE void setChoice(const QString &field, const QString &name);
    // The task preset with this id: its description, and the first experience's dataset
    // when none is named.
    Q_INVOKABLE void applyTaskPreset(const QString &id);

Q_SIGNALS:
    void changed();

private:
    bool recorderRunning() const;
    bool episodeControlsActive() const;
    void settlePendingAction();
    void preserveLocalDatasetAfterHubFailure();
    // The dataset found complete on disk counts as verified and is continued next time.
    void continueRecordedDataset(qint64 episodes);
    QString datasetFolder() const;

    LeRobotExperienceState &state_;
    bool releasingCameraPreview_ = false;
    std::optional<LeRobotPendingEpisodeAction> pending_;
    QString selectedCamera_;
};
