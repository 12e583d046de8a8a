#pragma once

#include "workbench/file_transfer/transfer_direction.h"
#include "workbench/file_transfer/transfer_status.h"

#include <QString>

// One file in the transfer queue. The paths are fixed when the file is queued: later
// navigation in either pane does not move it.
struct TransferTask {
    quint64 id = 0;
    QString name;
    TransferDirection::Value direction = TransferDirection::Upload;
    qint64 size = 0;
    QString localPath;
    QString remotePath;
    TransferStatus::Value status = TransferStatus::Queued;
    qint64 transferred = 0;
    bool cancelRequested = false;

    // 0 to 1; a file without a known size shows nothing until it is done.
    double progress() const;
};
