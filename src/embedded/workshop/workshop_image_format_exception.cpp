/*
 * Lets a picture failure report its own type name.
 */
#include "embedded/workshop/workshop_image_format_exception.h"

QString WorkshopImageFormatException::className() const { return QStringLiteral("WorkshopImageFormatException"); }
