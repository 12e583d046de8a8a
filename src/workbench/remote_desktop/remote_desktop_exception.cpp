/*
 * Returns the class name as a literal, which must be changed along with the class.
 */
#include "workbench/remote_desktop/remote_desktop_exception.h"

QString RemoteDesktopException::className() const { return QStringLiteral("RemoteDesktopException"); }
