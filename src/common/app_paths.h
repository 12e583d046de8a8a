#pragma once

#include <QString>

// Where the application keeps its files.
namespace OrvexPaths {

// The application-support folder: settings and state files live here.
// Not created by this call.
QString applicationSupportDir();

// A file inside the application-support folder.
QString applicationSupportFile(const QString &name);

// The user's home folder: HOME, else USERPROFILE; empty when neither is set.
QString homeDir();

} // namespace OrvexPaths
