/*
 * Gives the exception its own class name through the className() override.
 */
#include "embedded/catalog/embedded_firmware_unavailable_exception.h"

QString EmbeddedFirmwareUnavailableException::className() const
{
    return QStringLiteral("EmbeddedFirmwareUnavailableException");
}
