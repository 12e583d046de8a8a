/*
 * Gives the exception's class name as text.
 */
#include "brevian/brevian_gateway_exception.h"

QString BrevianGatewayException::className() const
{
    return QStringLiteral("BrevianGatewayException");
}
