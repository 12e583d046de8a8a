#pragma once

#include <QString>
#include <QStringList>

// The user messages of the runtime manifest and its checks.
QString outdatedLeRobotRuntimeMessage(const QString &version);
QString incompatibleRuntimeSeriesMessage(const QString &name, const QString &series);
QString incompatibleLeRobotRuntimeSeriesMessage(const QString &series);
QString unsupportedRuntimeComponentMessage(const QString &name);
QString unverifiedLeRobotRuntimeMessage(const QStringList &platforms);
QString unsupportedRuntimePlatformMessage(const QString &platform);
