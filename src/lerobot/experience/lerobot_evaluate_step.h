#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class LeRobotExperienceState;

inline const QString kLeRobotDefaultEvaluationRepoId = QStringLiteral("local/soarm101-first-experience-evaluation");

// The evaluation project as the pages name it: the first-experience one by its title,
// others by the last part of their id.
QString leRobotEvaluationDatasetDisplayName(const LeRobotProfile &profile);

// The step "运行" and the run page: one recorded episode replayed on the follower, and
// the trained policy run autonomously into an evaluation dataset of its own, which is
// never the training dataset; the destination repaired when it is, the graceful stop
// that keeps complete runs, and the count of runs stored.
class LeRobotEvaluateStep : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)

public:
    explicit LeRobotEvaluateStep(LeRobotExperienceState &state, QObject *parent = nullptr);

    // Arms, ports and cameras ready for an autonomous run.
    bool hardwareReady() const;
    // Hardware ready, but neither a policy nor a verified dataset.
    bool needsDataset() const;
    // The first problem of where runs are written.
    std::optional<QString> parameterIssue() const;
    // The first reason the policy cannot run.
    std::optional<QString> evaluationIssue() const;
    // The selected episode lies outside the verified dataset.
    std::optional<QString> replayRangeIssue() const;
    bool canEvaluate() const;
    bool canReplay() const;
    bool busy() const;

    // busy, issue, parameterIssue, issueAction, replayRangeIssue, canEvaluate, canReplay,
    // runCount, complete, policyRunning, stopLabel, canStop, policyName, destinationName,
    // strategy, policySet, fps, datasetText, camerasText, taskName, detail, fields {…},
    // status, error.
    QVariantMap view() const;

    QCoro::Task<> runReplay();
    QCoro::Task<> runPolicyEvaluation();
    Q_INVOKABLE void replay() { runReplay(); }
    Q_INVOKABLE void runPolicy() { runPolicyEvaluation(); }
    // "record.stop" to the running policy run; its complete runs stay.
    Q_INVOKABLE void stopPolicyRunGracefully();
    // The run page's stop: graceful first, then forced.
    Q_INVOKABLE void stop();
    // The first evaluation project that is neither the training dataset nor unfinished.
    Q_INVOKABLE void repairEvaluationDestination();
    Q_INVOKABLE void repairReplaySelection();

    // The step's fields: the 1-based episode to replay and the destination texts.
    Q_INVOKABLE void setReplayEpisode(qint64 oneBased);
    Q_INVOKABLE void setText(const QString &field, const QString &text);

Q_SIGNALS:
    void changed();

private:
    // The first reason the arms, ports or cameras are not ready.
    std::optional<QString> hardwareIssue() const;
    bool policyRunning() const;
    // The candidate's folder is the training dataset's, or holds an unfinished dataset.
    bool evaluationDestinationRejected(const LeRobotProfile &candidate) const;

    LeRobotExperienceState &state_;
};
