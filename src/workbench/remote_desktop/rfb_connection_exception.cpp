/*
 * Gives the base class a fixed sentence and keeps the specific cause apart in detail_.
 */
#include "workbench/remote_desktop/rfb_connection_exception.h"

RfbConnectionException::RfbConnectionException(QString detail)
    : OrvexException(QStringLiteral("远程桌面的连接无法使用。")), detail_(std::move(detail))
{
}

QString RfbConnectionException::className() const { return QStringLiteral("RfbConnectionException"); }
