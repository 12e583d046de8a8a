#pragma once

#include "lerobot/storage/lerobot_storage_report.h"

#include <QString>
#include <qcoro/qcorotask.h>

// Finds the free space where a dataset is about to be written; never fails.
class LeRobotStorageService {
public:
    virtual ~LeRobotStorageService() = default;
    virtual QCoro::Task<LeRobotStorageReport> inspect(QString path) = 0;
};
