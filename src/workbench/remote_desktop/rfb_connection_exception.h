#pragma once

#include "common/orvex_exception.h"

// A connection the client cannot use: refused or timed out, a socket or TLS failure,
// or a screen larger than the client accepts. The client shows these with its own
// connection message (which names the port), so this message is only a fallback.
class RfbConnectionException : public OrvexException {
public:
    explicit RfbConnectionException(QString detail);
    // What went wrong, for logs (the socket's own text, for example).
    const QString &detail() const { return detail_; }
    QString className() const override;

private:
    QString detail_;
};
