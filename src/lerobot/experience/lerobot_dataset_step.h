#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class LeRobotExperienceState;

// The dataset section: what the project holds, its verification and the upload of the
// local dataset to the Hub; and the dataset step among the workflow's settings (the
// project id, the task, the Hub upload and its privacy).
class LeRobotDatasetStep : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    // status {title, text, tone}, name, detail, source, ready, configured, busy,
    // pushToHub, hubAuthenticated, syncLabel, canTrain, canPreview, previewLabel, status text,
    // error flag, the Hub failure's card {title, message, offersLogin, offersPrimary},
    // replayIssue, the list card {title, subtitle, detail, current}, the summary {name,
    // taskName, metrics [{label, value}]} and, once verified, the guidance {title, text,
    // tone, moreLabel while more episodes are advised}.
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)
    // The dataset step: leRobotDatasetStepView.
    Q_PROPERTY(QVariantMap settings READ settings NOTIFY changed)

public:
    LeRobotDatasetStep(LeRobotExperienceState &state, QObject *parent = nullptr);

    QVariantMap view() const;
    QVariantMap settings() const;

    // The dataset step's edits, saved at once: "datasetRepoId" and "taskDescription";
    // the switches "pushToHub" and "datasetPrivate" (kept while the upload is off).
    Q_INVOKABLE void setText(const QString &field, const QString &text);
    Q_INVOKABLE void setFlag(const QString &field, bool on);
    // The Hugging Face login with the token the login dialog returned.
    Q_INVOKABLE void login(const QString &token);

    Q_INVOKABLE void verify();
    // Chooses the nearest episode the dataset holds when the chosen one lies beyond it.
    Q_INVOKABLE void repairReplaySelection();
    // The runtime's own report of its components, in the log ("运行组件信息").
    Q_INVOKABLE void showRuntimeInformation();
    // Uploads the verified local dataset to the project's Hub repository; the page logs
    // in first when the Hub does not count as logged in.
    QCoro::Task<> syncToHub();
    Q_INVOKABLE void sync() { syncToHub(); }
    // "登录后同步": the login with the dialog's token, then the upload once logged in.
    QCoro::Task<> loginThenSync(QString token);
    Q_INVOKABLE void loginAndSync(const QString &token) { loginThenSync(token); }
    // What the episode preview opens with: {interpreter, repoId, datasetFolder, episode,
    // taskName}; empty (with the reason as the status) while the dataset cannot be
    // read or the runtime is not ready.
    Q_INVOKABLE QVariantMap previewInputs();

Q_SIGNALS:
    void changed();

private:
    LeRobotExperienceState &state_;
};
