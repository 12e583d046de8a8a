/*
 * Lets a failed project export report its own class name.
 */
#include "agent/board_tools/embedded_workspace_export_exception.h"

QString EmbeddedWorkspaceExportException::className() const { return QStringLiteral("EmbeddedWorkspaceExportException"); }
