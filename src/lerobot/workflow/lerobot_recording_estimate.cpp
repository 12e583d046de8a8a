#include "lerobot/workflow/lerobot_recording_estimate.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kLargest = std::numeric_limits<qint64>::max();

qint64 times(qint64 a, qint64 b)
{
    qint64 product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kLargest : product;
}

qint64 plus(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kLargest : sum;
}

} // namespace

qint64 LeRobotRecordingEstimate::recordedFrames() const { return times(times(episodeCount, episodeSeconds), fps); }

qint64 LeRobotRecordingEstimate::estimatedElapsedSeconds() const
{
    return plus(times(episodeCount, episodeSeconds), times(resetCount, resetSeconds));
}

LeRobotRecordingEstimate buildLeRobotRecordingEstimate(const LeRobotProfile &profile,
                                                       std::optional<qint64> episodeCount)
{
    const qint64 episodes = std::max<qint64>(episodeCount.value_or(profile.numEpisodes()), 0);
    return {
        episodes,
        std::max<qint64>(profile.episodeTimeSeconds(), 0),
        episodes < 1 ? 0 : episodes - 1,
        std::max<qint64>(profile.resetTimeSeconds(), 0),
        std::max<qint64>(profile.datasetFps(), 0),
    };
}
