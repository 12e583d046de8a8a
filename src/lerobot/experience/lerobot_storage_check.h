#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class LeRobotExperienceState;

inline constexpr qint64 kLeRobotRecordingStorageBytes = 2LL * 1024 * 1024 * 1024;

// Gibibytes with one decimal below 10 ("2.0", "1.5"), whole from 10 on ("12").
QString leRobotFormatStorageGigabytes(qint64 bytes);

// The free-space check before a long write: the storage probe of the runtime for path,
// with the screen's status saying what it does and, on a refusal, why (purpose names
// the task: "数据采集" …). False without an answer, on a volume that is not mounted or
// with less than required bytes free. While it runs the screen's task counts as active.
QCoro::Task<bool> ensureLeRobotStorageAvailable(LeRobotExperienceState &state, QString purpose, QString path,
                                                qint64 required);
