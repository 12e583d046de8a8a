/*
 * Gives the exception its own class name at run time.
 */
#include "runtime/runtime_bundle_exception.h"

QString RuntimeBundleException::className() const { return QStringLiteral("RuntimeBundleException"); }
