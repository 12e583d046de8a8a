#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One of the ten steps of the workflow; its id is what the profile keeps in lastStepId.
struct LeRobotStep {
    QString id;
    QString title;
    int glyph = 0; // Lucide code point
};

// The ten steps in order; the first six are the configuration tasks.
const QList<LeRobotStep> &leRobotSteps();
inline constexpr int kLeRobotConfigurationTaskCount = 6;
// The index of the step with this id, -1 when none has it.
int leRobotStepIndexOf(const QString &id);

// The five workbench sections, in sidebar order.
enum class LeRobotWorkspaceSection { config, record, dataset, train, run };

struct LeRobotSectionInfo {
    QString name; // "config", "record", ...
    QString label;
    int glyph = 0;
    QString key;
    int stepIndex = -1;  // the step index selecting the section sets
    QString lastStepId;  // what selecting it stores in the profile
};

const QList<LeRobotWorkspaceSection> &leRobotWorkspaceSections();
const LeRobotSectionInfo &leRobotSectionInfo(LeRobotWorkspaceSection section);
// 6 record, 7 dataset, 8 train, 9 run, every other index config.
LeRobotWorkspaceSection leRobotSectionOfStep(int stepIndex);

// The configuration tasks whose own condition holds; each is tested by itself.
QSet<int> completedLeRobotConfigurationSteps(const LeRobotProfile &profile, bool portsAvailable);
// The lowest incomplete task; none when all six are complete.
std::optional<int> firstIncompleteLeRobotConfigurationIndex(const LeRobotProfile &profile, bool portsAvailable);
// The lowest incomplete task; 5 when all six are complete.
int nextIncompleteLeRobotConfigurationIndex(const QSet<int> &completed);

// Where a loaded profile opens: a step index (-1 the configuration overview) and, when an
// earlier task became incomplete, the message saying why the user lands there.
struct LeRobotResumeDecision {
    int stepIndex = -1;
    std::optional<QString> message;

    bool operator==(const LeRobotResumeDecision &) const = default;
};

// portsAvailable: none while the ports are not listed yet (counts as available).
LeRobotResumeDecision leRobotProfileResumeDecision(const LeRobotProfile &profile, int savedStepIndex,
                                                   std::optional<bool> portsAvailable);

// The notice shown when a locked task was asked for and the blocking one opens instead.
QString leRobotBlockedTaskNotice(int requestedIndex, int blockingIndex);
