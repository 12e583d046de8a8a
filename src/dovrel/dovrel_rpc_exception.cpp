/*
 * Reports this exception type's name through the virtual method of OrvexException.
 */
#include "dovrel/dovrel_rpc_exception.h"

QString DovrelRpcException::className() const
{
    return QStringLiteral("DovrelRpcException");
}
