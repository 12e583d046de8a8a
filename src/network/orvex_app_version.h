#pragma once

#include <QString>

// The application's version text.
inline QString orvexAppVersion() { return QStringLiteral("1.0.0-beta.35"); }
