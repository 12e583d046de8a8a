#include "common/orvex_exception.h"

OrvexException::OrvexException(QString message) : message_(std::move(message)) {}

OrvexException::~OrvexException() = default;

QString OrvexException::className() const { return QStringLiteral("OrvexException"); }

QString OrvexException::toString() const { return className() + u'(' + message_ + u')'; }

const char *OrvexException::what() const noexcept
{
    whatCache_ = toString().toUtf8();
    return whatCache_.constData();
}
