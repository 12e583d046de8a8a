/*
 * Pairs a failure message with optional error text; toString() joins them, so "read failed" with
 * detail "no such table" gives "read failed (no such table)".
 */
#include "brevian/brevian_action_group_exception.h"

BrevianActionGroupException::BrevianActionGroupException(QString message, std::optional<QString> detail)
    : OrvexException(std::move(message)), detail_(std::move(detail))
{
}

QString BrevianActionGroupException::className() const
{
    return QStringLiteral("BrevianActionGroupException");
}

QString BrevianActionGroupException::toString() const
{
    if (!detail_)
        return message();
    return message() + QStringLiteral(" (") + *detail_ + u')';
}
