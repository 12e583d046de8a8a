/*
 * Gives the preview's exception type the class name it reports.
 */
#include "code/preview/code_preview_exception.h"

QString CodePreviewException::className() const { return QStringLiteral("CodePreviewException"); }
