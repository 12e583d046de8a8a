#pragma once

#include "workbench/remote_desktop/remote_desktop_progress.h"

#include <QList>
#include <QString>

// Reads the set-up script's standard output: whole lines only, "ODRD:<word>" markers
// compared exactly after trimming. Everything else (diagnostics included) stays on the
// device's logs and is never shown.
class RemoteDesktopMarkerParser {
public:
    // The progress events the text completes, in order.
    QList<RemoteDesktopProgress> feed(const QString &text);
    // Whether the script reported success.
    bool sawReady() const { return sawReady_; }
    bool inDiagnostics() const { return inDiagnostics_; }

private:
    QString pending_;
    bool sawReady_ = false;
    bool inDiagnostics_ = false;
};
