#pragma once

#include <QString>

#include <functional>
#include <optional>

enum class UpdateStagePhase { downloading, verifying, ready, failed };

// One event of a stage's preparation.
struct UpdateStageProgress {
    UpdateStagePhase phase = UpdateStagePhase::downloading;
    qint64 received = 0; // bytes on disk, including those kept from an earlier attempt
    qint64 total = 0;    // expected size; 0 in failure events
    QString message;

    // received / total clamped to 0..1; nothing while the total is unknown.
    std::optional<double> fraction() const
    {
        if (total < 1)
            return std::nullopt;
        const double value = double(received) / double(total);
        return value < 0 ? 0.0 : (value > 1 ? 1.0 : value);
    }

    bool operator==(const UpdateStageProgress &) const = default;
};

// Receives a preparation's events in order.
using UpdateStageEventSink = std::function<void(const UpdateStageProgress &)>;
