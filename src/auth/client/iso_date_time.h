#pragma once

#include "common/orvex_exception.h"

#include <QDateTime>
#include <QString>

// A date text of the account service that is not ISO-8601.
class IsoDateFormatError : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// Parses an ISO-8601 date, or date and time (separated by 'T' or a blank), in the
// basic or extended form, with an optional fraction of a second and zone designator.
// A time with a zone comes back in UTC, one without in local time. Throws
// IsoDateFormatError for any other shape or an impossible date.
QDateTime parseIsoDateTime(const QString &text);

// The extended form with milliseconds; "Z" appended for UTC times.
QString formatIsoDateTime(const QDateTime &value);
