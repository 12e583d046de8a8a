/*
 * Supplies the class name; construction and message come from the inherited OrvexException
 * constructors.
 */
#include "workbench/remote_desktop/rfb_exception.h"

QString RfbException::className() const { return QStringLiteral("RfbException"); }
