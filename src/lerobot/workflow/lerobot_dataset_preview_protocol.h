#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The marker lines the episode preview process writes on its standard error, each a
// marker followed by a compact JSON object. Its standard output carries only JPEGs.
namespace LeRobotDatasetPreviewMarkers {
inline constexpr auto kMetadata = "ORVEXDECK_DATASET_PREVIEW_METADATA=";
inline constexpr auto kFrame = "ORVEXDECK_DATASET_PREVIEW_FRAME=";
inline constexpr auto kError = "ORVEXDECK_DATASET_PREVIEW_ERROR=";
} // namespace LeRobotDatasetPreviewMarkers

// Sent once the episode is open.
struct LeRobotDatasetPreviewMetadata {
    qint64 totalFrames = 1;     // at least 1
    qint64 fps = 1;             // at least 1
    QStringList cameraKeys;     // non-empty texts, in the order sent
    QString selectedCamera;     // one of cameraKeys

    bool operator==(const LeRobotDatasetPreviewMetadata &) const = default;
};

// Sent before each JPEG: the frame's place and the recorded joint values.
struct LeRobotDatasetPreviewFrameState {
    qint64 index = 0;
    QList<double> state;  // joint positions
    QList<double> action; // commands

    bool operator==(const LeRobotDatasetPreviewFrameState &) const = default;
};

// Each reads one line and answers none when the line is not that marker with a
// valid payload (text before the marker, such as a log prefix, is allowed). A reader
// tries metadata, then frame, then error.
std::optional<LeRobotDatasetPreviewMetadata> parseLeRobotDatasetPreviewMetadata(const QString &line);
std::optional<LeRobotDatasetPreviewFrameState> parseLeRobotDatasetPreviewFrame(const QString &line);
std::optional<QString> parseLeRobotDatasetPreviewError(const QString &line);

// What the preview shows for an error code the process sent.
QString leRobotDatasetPreviewErrorMessage(const QString &code);
