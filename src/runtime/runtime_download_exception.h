#pragma once

#include "common/orvex_exception.h"

// The runtime cannot be obtained. `localPackage`: the problem is the package shipped
// with the application, so online repair is the remedy. `noRemoteSource`: no host is set
// for the remote manifest, so nothing was asked of the network and no retry over it helps.
class RuntimeDownloadException : public OrvexException {
public:
    RuntimeDownloadException(QString message, bool localPackage, bool noRemoteSource = false);
    bool localPackage() const { return localPackage_; }
    bool noRemoteSource() const { return noRemoteSource_; }
    QString className() const override;

private:
    bool localPackage_;
    bool noRemoteSource_;
};
