/*
 * Works out the share of a task that is done from its snapshot.
 */
#include "lerobot/output/lerobot_task_progress.h"

#include <algorithm>

std::optional<double> LeRobotTaskProgress::fraction() const
{
    if (!current || !total || *total <= 0)
        return std::nullopt;
    // The casts avoid integer division; 12 of 10 gives 1.0, not 1.2.
    return std::clamp(static_cast<double>(*current) / static_cast<double>(*total), 0.0, 1.0);
}
