/*
 * Hands the message to the base class and keeps the detail in the object itself.
 */
#include "embedded/workshop/workshop_network_exception.h"

WorkshopNetworkException::WorkshopNetworkException(QString message, QString detail)
    : OrvexException(std::move(message))
    , detail_(std::move(detail))
{
}

QString WorkshopNetworkException::className() const { return QStringLiteral("WorkshopNetworkException"); }
