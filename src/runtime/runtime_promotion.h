#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// The file this application writes into every runtime it installs; a folder holding
// it may be replaced by a newer runtime.
inline const QString runtimeMetadataFileName = QStringLiteral("orvexdeck-runtime.json");

// Moves `source` to `target`, keeping the previous runtime as target + ".backup" until
// the move succeeded and restoring it when the move fails; a backup left by an
// interrupted earlier swap is put back first. An existing target (or backup) is
// replaced only when it is empty or a runtime this application installed, and never
// when it lies inside, or holds, `applicationFolder`; otherwise RuntimeInstallException
// and nothing moves. Runs on a worker thread.
QCoro::Task<> promoteRuntimeDirectory(QString source, QString target, QString applicationFolder = {});
