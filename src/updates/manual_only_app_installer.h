#pragma once

#include "updates/app_installer.h"

// The installer of a platform where the application cannot replace itself (a Linux
// build lies in a package manager's or a user's own folder): every update goes
// through the download page.
class ManualOnlyAppInstaller : public AppInstaller {
public:
    // applicationFolder: where the running application lies; its stage folder is beside it.
    explicit ManualOnlyAppInstaller(QString applicationFolder);

    QString stageDirectory() const override;
    QCoro::Task<std::optional<QString>> blockingReason() override;
    QCoro::Task<QString> unpack(QString archive) override;
    QCoro::Task<> installAndRelaunch(QString newBundle) override;

    static QString manualOnlyMessage();

private:
    QString applicationFolder_;
};
