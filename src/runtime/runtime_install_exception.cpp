/*
 * Gives installation failures a class name of their own.
 */
#include "runtime/runtime_install_exception.h"

QString RuntimeInstallException::className() const { return QStringLiteral("RuntimeInstallException"); }
