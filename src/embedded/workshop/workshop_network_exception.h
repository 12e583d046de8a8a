#pragma once

#include "common/orvex_exception.h"

// A workshop request that got no complete HTTP answer: no connection, a time-out, a
// broken stream, a closed client. The message is for the user; detail is the network
// layer's own (English) text, for logs only.
class WorkshopNetworkException : public OrvexException {
public:
    explicit WorkshopNetworkException(QString message, QString detail = {});

    const QString &detail() const { return detail_; }
    QString className() const override;

private:
    QString detail_;
};
