#include "runtime/runtime_manifest_exception.h"

QString RuntimeManifestException::className() const { return QStringLiteral("RuntimeManifestException"); }
