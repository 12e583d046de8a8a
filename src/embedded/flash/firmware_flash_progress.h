#pragma once

#include <QString>

#include <algorithm>

// The stages of a flash, in the order screens number them.
enum class FirmwareFlashStage { preparing, connecting, erasing, writing, verifying, completed, failed };

// One progress event of a flash. A flash engine reports a stream of these and ends it
// with a completed or failed event instead of throwing.
struct FirmwareFlashProgress {
    FirmwareFlashStage stage = FirmwareFlashStage::preparing;
    QString message;
    qint64 done = 0;
    qint64 total = 0;

    double fraction() const
    {
        if (total <= 0)
            return 0.0;
        return std::clamp(double(done) / double(total), 0.0, 1.0);
    }
};
