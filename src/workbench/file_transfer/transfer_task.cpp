/*
 * Derives the fraction shown for one transfer from its byte counts and status.
 */
#include "workbench/file_transfer/transfer_task.h"

#include <algorithm>

double TransferTask::progress() const
{
    // 50 of 200 bytes gives 0.25; a count that runs past size is held at 1.0.
    if (size > 0)
        return std::clamp(double(transferred) / double(size), 0.0, 1.0);
    return status == TransferStatus::Done ? 1.0 : 0.0;
}
