#pragma once

#include "common/orvex_exception.h"

// The runtime cannot be obtained. `localPackage`: the problem is the package shipped
// with the application, so online repair is the remedy.
class RuntimeDownloadException : public OrvexException {
public:
    RuntimeDownloadException(QString message, bool localPackage);
    bool localPackage() const { return localPackage_; }
    QString className() const override;

private:
    bool localPackage_;
};
