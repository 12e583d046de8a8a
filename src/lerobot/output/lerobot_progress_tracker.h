#pragma once

#include "lerobot/commands/lerobot_command_spec.h"
#include "lerobot/output/lerobot_task_progress.h"

#include <QString>

#include <optional>

// Reads the output of one recording, evaluation, training or model-preparation task
// and keeps the newest progress snapshot. Other tasks never yield one. Created before
// the task starts, fed every event, finished once.
class LeRobotProgressTracker {
public:
    explicit LeRobotProgressTracker(QString commandId, std::optional<qint64> expectedEpisodes = std::nullopt,
                                    std::optional<qint64> expectedSteps = std::nullopt);
    // The expected counts come from "--dataset.num_episodes=" and "--steps=".
    static LeRobotProgressTracker fromSpec(const LeRobotCommandSpec &spec);

    // The newest snapshot the chunk gave, or none. Only the unfinished last line is
    // kept for the next chunk.
    std::optional<LeRobotTaskProgress> add(const QString &chunk);
    // The user asked the recorder to end gracefully.
    void requestStop() { stopRequested_ = true; }
    // The final snapshot once the task has ended.
    std::optional<LeRobotTaskProgress> finish(bool success);

    const std::optional<LeRobotTaskProgress> &latest() const { return latest_; }
    // How often a recorder's line moved it to another phase, counting the lines inside a
    // chunk too: a control waits for the next one even when the recorder passes through
    // a phase and back within one chunk.
    qint64 phaseChanges() const { return phaseChanges_; }

private:
    bool isRecording() const;
    bool isEvaluation() const;
    // Counts a recorder line's move to another phase.
    void notePhase(const std::optional<LeRobotTaskProgress> &parsed);
    std::optional<LeRobotTaskProgress> parseLine(QStringView rawLine);
    std::optional<LeRobotTaskProgress> parseRecordingLine(const QString &line);
    std::optional<LeRobotTaskProgress> parseTrainingLine(const QString &line);
    std::optional<LeRobotTaskProgress> parseModelLine(const QString &line) const;
    LeRobotTaskProgress recordingSnapshot(std::optional<qint64> episode);
    LeRobotTaskProgress savedSnapshot(std::optional<qint64> total);
    LeRobotTaskProgress discardSnapshot();
    LeRobotTaskProgress trainingSnapshot(std::optional<qint64> remainingSeconds, std::optional<double> loss,
                                         std::optional<qint64> step) const;
    LeRobotTaskProgress recordingPhase(LeRobotTaskPhase phase, const QString &title, const QString &detail,
                                       std::optional<qint64> current) const;
    QString pick(const QString &recording, const QString &evaluation) const;
    std::optional<qint64> savedElseCurrent() const { return savedEpisodes_ ? savedEpisodes_ : currentEpisode_; }
    std::optional<double> latestLoss() const { return latest_ ? latest_->loss : std::nullopt; }

    QString commandId_;
    std::optional<qint64> expectedEpisodes_;
    std::optional<qint64> expectedSteps_;
    std::optional<qint64> firstEpisode_;
    std::optional<qint64> currentEpisode_;
    std::optional<qint64> savedEpisodes_;
    bool stopRequested_ = false;
    QString pending_;
    std::optional<LeRobotTaskProgress> latest_;
    std::optional<LeRobotTaskPhase> linePhase_;
    qint64 phaseChanges_ = 0;
};
