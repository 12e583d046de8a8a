#include "common/invalid_argument_exception.h"

QString InvalidArgumentException::className() const { return QStringLiteral("InvalidArgumentException"); }
