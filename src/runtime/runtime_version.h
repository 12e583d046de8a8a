#pragma once

#include <QString>

inline const QString minimumLeRobotRuntimeVersion = QStringLiteral("1.3.0");

// Compares "major.minor.patch" versions (optional leading "v", suffix after "-" or "+"
// ignored): negative, zero or positive. Texts that are not such versions compare equal
// only to themselves (trimmed) and below anything else.
int compareRuntimeVersions(const QString &a, const QString &b);

bool isSupportedLeRobotRuntimeVersion(const QString &version);
