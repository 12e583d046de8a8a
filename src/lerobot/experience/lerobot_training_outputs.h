#pragma once

#include "lerobot/paths/lerobot_workspace_paths.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Where a fresh training run writes: the configured folder (blank: the default) while
// nothing is there, else the folder's name stamped with the local time, then "-2", "-3"
// … until a free name. A relative folder stays relative. None when the file system
// could not be asked, so an unreadable disk never looks like a free folder.
std::optional<QString> leRobotNextTrainingOutputDirectory(const QString &configured,
                                                          const LeRobotWorkspacePaths &workspace,
                                                          const QDateTime &now = QDateTime::currentDateTime());

// path without its trailing slashes and backslashes.
QString leRobotTrimTrailingSeparators(QString path);

// The folder the run's "checkpoints/last/pretrained_model" would be: trailing separators
// of directory dropped, empty parts skipped.
QString leRobotTrainingCandidatePolicyFolder(const QString &directory);

// The trained policy of a run: its "checkpoints/last" folder (above) when complete, else
// the complete "pretrained_model" of the highest zero-padded checkpoint folder (links
// skipped, so "last" never counts twice); none when there is no complete one.
std::optional<QString> leRobotFindTrainedPolicyPath(const QString &directory);
