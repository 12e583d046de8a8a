#pragma once

#include "common/orvex_exception.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// The failure of the atomic exchange of the running bundle with the new one.
class MacOsSwapException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override { return QStringLiteral("MacOsSwapException"); }
};

// Installs a verified update in place of the running application. The stage folder
// (".orvexdeck-update") lies in the folder that holds the running application.
class AppInstaller {
public:
    virtual ~AppInstaller();

    virtual QString stageDirectory() const = 0;
    QString previousBundle() const;
    QString heartbeatFile() const;
    QString unpackDirectory() const;

    // Why the application cannot install in place here; nothing when it can.
    virtual QCoro::Task<std::optional<QString>> blockingReason() = 0;
    // The unpacked and checked new application; fails with UpdateStageException.
    virtual QCoro::Task<QString> unpack(QString archive) = 0;
    // Puts the new application in place, starts the relaunch helper and ends the
    // process; MacOsSwapException when the exchange is refused.
    virtual QCoro::Task<> installAndRelaunch(QString newBundle) = 0;

    // The start-up half of the heartbeat hand-shake: tells a waiting relaunch helper
    // that this version runs, and drops what the finished update left behind.
    virtual QCoro::Task<> confirmStartup(QString version);
};

// The installer of this build. This build has no in-place installer of its own: its
// users take new versions from the download page.
std::shared_ptr<AppInstaller> defaultAppInstaller();

// Run at every start with the running version, without waiting for it; never fails.
// Does nothing where no update was ever staged.
QCoro::Task<> confirmUpdateStartup(QString version, std::shared_ptr<AppInstaller> installer = nullptr);
