#pragma once

#include <QString>

#include <optional>

// The episode count that the dataset information task printed (its standard output
// and error joined by a line break); none when the output names none.
std::optional<qint64> parseLeRobotDatasetEpisodeCount(const QString &output);
