#pragma once

#include "lerobot/experience/lerobot_teleoperation_checks.h"
#include "lerobot/output/lerobot_failure_hint.h"
#include "lerobot/output/lerobot_prompt_hint.h"
#include "lerobot/profile/lerobot_profile.h"

#include <QString>
#include <QVariantMap>

#include <optional>

class LeRobotExperienceState;

// What the shared command step draws: the texts, the readiness, the buttons with their
// enabling and the task feedback. The view adds busy and readiness to the enabling of
// the primary and secondary buttons itself.
struct LeRobotCommandStepView {
    QString title;
    QString subtitle;
    bool ready = false;
    QString primaryLabel;
    bool primaryEnabled = false;
    std::optional<QString> secondaryLabel;
    bool secondaryEnabled = false;
    std::optional<QString> promptLabel; // shown only with a label
    bool promptEnabled = false;
    std::optional<QString> secondPromptLabel;
    std::optional<QString> attention;
    std::optional<QString> statusTitle;
    bool busy = false;
    QString taskMessage;
    bool error = false;

    QVariantMap toMap() const;
};

// What the arm steps are drawn from.
struct LeRobotArmStepInputs {
    LeRobotProfile profile;
    bool portsAvailable = false;
    bool portIdentityIssue = false;
    // busy, the running task's title, the task feedback and the prompt buttons
    LeRobotCommandStepView feedback;
    std::optional<LeRobotFailureHint> failureHint;
    std::optional<QString> runningCommandId; // of a running command
    std::optional<LeRobotPromptKind> promptKind;
    LeRobotTeleoperationChecks teleopChecks;
    bool teleopVerificationStopping = false;
};

// The screen's part of the inputs: the busy flag, the running task's title and feedback,
// and the prompt buttons of a running task whose prompt carries a line to send
// ("发送继续" and "重新输入" unless the prompt names them).
LeRobotArmStepInputs leRobotArmStepInputs(const LeRobotExperienceState &state);

// Why an arm step cannot run because of its ports, first that applies: the same port
// twice, ports set but missing (or another board where one was), ports not set; none
// when both are present.
std::optional<QString> leRobotArmPortsBlockingMessage(const LeRobotProfile &profile, bool portsAvailable,
                                                      bool identityIssue);
// Both ports set, different and present with the saved boards.
bool leRobotArmPortsReady(const LeRobotProfile &profile, bool portsAvailable);

// An error-toned card: key, title, message; empty when there is none.
QVariantMap leRobotRecoveryCardMap(const QString &key, const QString &title, const QString &message);
