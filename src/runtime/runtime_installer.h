#pragma once

#include "network/archive_fetch.h"
#include "runtime/runtime_archive_extractor.h"
#include "runtime/runtime_disk_space_probe.h"
#include "runtime/runtime_install_events.h"
#include "runtime/runtime_manifest.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

struct RuntimeInstallerOptions {
    std::chrono::milliseconds connectTimeout{30000}; // until the answer's head
    std::chrono::milliseconds idleTimeout{45000};    // between body pieces
    RuntimeArchiveExtractor extractor = defaultExtractArchive;
    RuntimeDiskSpaceProbe diskSpaceProbe = defaultRuntimeDiskSpaceProbe;
    // The application's own folder, which promotion never replaces (empty: the folder
    // of the running executable).
    QString applicationFolder;
    // A manifest host is usable, so a local package's failure may send the person to
    // online repair (the download service sets it from its manifest address).
    bool onlineRepair = true;
};

// Turns one package into an installed runtime folder: takes the archive from the disk
// or downloads it with resume, checks free space, verifies its SHA-256, unpacks it
// safely and swaps it into place, keeping the previous runtime until the swap is done.
class RuntimeInstaller {
public:
    explicit RuntimeInstaller(std::shared_ptr<QNetworkAccessManager> http, RuntimeInstallerOptions options = {});

    // Starts at once. The stream's last event is ready, paused or failed; a paused or
    // failed run keeps the archive and the partial download in `workFolder`.
    std::shared_ptr<RuntimeInstallEvents> install(std::shared_ptr<CancelSignal> token,
                                                  RuntimePackage package, QString targetFolder, QString workFolder);

    // The archive's file name in the work folder ("runtime-<sha256 prefix or size>.<format>").
    static QString archiveFileName(const RuntimePackage &package);

private:
    std::shared_ptr<QNetworkAccessManager> http_;
    RuntimeInstallerOptions options_;
};

// "2.5": bytes in GB with one decimal, as the messages show them.
QString runtimeGigabytesText(qint64 bytes);
