#pragma once

#include <QString>
#include <QStringList>

// The episode preview the runtime's Python runs with "-u -c": argv is the repository id,
// the dataset folder, the episode, the camera key (may be empty) and the start frame.
// It sends the metadata marker once, then for each frame the frame marker on standard
// error and the JPEG on standard output, at most 10 a second, looping from the last
// frame to the first. Standard input takes "pause", "play", "seek N" and "stop". Error
// codes: "dataset" (exit 2), "camera" (3), "empty" (4), "frame" (5).
const QString &leRobotDatasetPreviewProgram();

// The preview's whole argument list for the interpreter.
QStringList leRobotDatasetPreviewArguments(const QString &repoId, const QString &datasetFolder, int episode,
                                           const QString &camera, qint64 startFrame);
