#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The episode preview's texts: a joint value ("-" past the list; 1 decimal from 100 up,
// else 2), a time as m:ss, a camera key's label, and the joint rows' names (at least
// the six joints, at most 8 rows, the extra ones "通道 N").
QString leRobotPreviewValue(const QList<double> &values, qsizetype index);
QString leRobotPreviewTime(qint64 milliseconds);
QString leRobotDatasetCameraLabel(const QString &key);
QStringList leRobotPreviewJointNames(qsizetype stateCount, qsizetype actionCount);
