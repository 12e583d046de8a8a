#pragma once

#include "device_tools/serial/lib_serial_device_service.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/profile/file_lerobot_profile_store.h"
#include "runtime/runtime_download_service.h"

#include "fixtures/serial_pty/termios_serial_port_api.h"
#include "support/coro_test_support.h"

#include <QDir>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Holds the serial listing back until released, so a test decides whether the ports
// arrive before or after the profile.
class SerialListingGate {
public:
    void release()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        wake_.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool open_ = false;
};

// Two arm boards on pseudo-terminals, listed by the production serial service over the
// termios binding with their USB identities; the listing may be held back or fail.
class ArmPorts {
public:
    enum class Listing { both, followerUnplugged, fails };

    ArmPorts() = default;
    QString leader() const { return QString::fromLocal8Bit(leader_.slavePath()); }
    QString follower() const { return QString::fromLocal8Bit(follower_.slavePath()); }

    std::shared_ptr<SerialDeviceService> service(Listing listing, std::shared_ptr<SerialListingGate> gate = {}) const
    {
        QList<ScriptedUsbSerialPort> ports{{leader_.slavePath(), QStringLiteral("LEAD0001"), 0x1a86, 0x55d3,
                                            QStringLiteral("USB Single Serial")}};
        if (listing != Listing::followerUnplugged)
            ports.append({follower_.slavePath(), QStringLiteral("FOLL0002"), 0x1a86, 0x55d3,
                          QStringLiteral("USB Single Serial")});
        auto api = std::make_shared<SerialPortApi>(*termiosSerialPortApiListing(ports));
        const auto list = api->listPorts;
        api->listPorts = [list, gate, listing](QStringList &names) {
            if (gate)
                gate->wait();
            return listing == Listing::fails ? -1 : list(names);
        };
        return std::make_shared<LibSerialDeviceService>(api);
    }

private:
    PtyPair leader_;
    PtyPair follower_;
};

// Boards plugged and unplugged while a test runs, read by the production serial service.
// The production service reads an unreadable port list as empty; a failing listing here
// is a service whose listing fails (as a system refusing the enumeration).
class ScriptedUsbBoards : public ScriptedUsbSerialListing {
public:
    void setServiceFailing(bool failing) { *serviceFailing_ = failing; }

    std::shared_ptr<SerialDeviceService> service() const
    {
        return std::make_shared<FailableSerialService>(std::make_shared<LibSerialDeviceService>(api()), serviceFailing_);
    }

private:
    class FailableSerialService : public SerialDeviceService {
    public:
        FailableSerialService(std::shared_ptr<SerialDeviceService> inner, std::shared_ptr<std::atomic_bool> failing)
            : inner_(std::move(inner)), failing_(std::move(failing))
        {
        }
        QCoro::Task<QList<SerialPortInfo>> listPorts() override
        {
            if (*failing_)
                throw SerialPortError(QStringLiteral("Permission denied"), 13);
            return inner_->listPorts();
        }
        QCoro::Task<std::shared_ptr<SerialConnection>> open(SerialConnectionOptions options) override
        {
            return inner_->open(std::move(options));
        }

    private:
        std::shared_ptr<SerialDeviceService> inner_;
        std::shared_ptr<std::atomic_bool> failing_;
    };

    std::shared_ptr<std::atomic_bool> serviceFailing_ = std::make_shared<std::atomic_bool>(false);
};

// A profile file, a runtime folder and an empty bundle folder in a temporary home; the
// remote manifest address answers nothing (a closed loopback port).
class ExperienceFolders {
public:
    QString path(const QString &name) const { return QDir(dir_.path()).filePath(name); }
    QString profileFile() const { return path(QStringLiteral("support/orvexdeck-lerobot-profile.json")); }

    LeRobotExperienceServices services(std::shared_ptr<SerialDeviceService> serial,
                                       const QString &runtimeRoot = QString()) const
    {
        QDir().mkpath(path(QStringLiteral("support")));
        QDir().mkpath(path(QStringLiteral("bundle")));
        LeRobotExperienceServices services;
        services.runtimePaths = LeRobotRuntimePaths::fromRuntimeRoot(
            runtimeRoot.isEmpty() ? path(QStringLiteral("home/.orvexdeck/lerobot/runtime")) : runtimeRoot);
        services.workspacePaths = LeRobotWorkspacePaths(path(QStringLiteral("home/.orvexdeck/lerobot/workspace")));
        const QString file = profileFile();
        services.profileStore = std::make_shared<FileLeRobotProfileStore>([file] { return file; });
        RuntimeDownloadServiceOptions options;
        options.manifestUrl = QUrl(QStringLiteral("https://127.0.0.1:9/orvexdeck/runtimes/manifest.json"));
        const QString bundle = path(QStringLiteral("bundle"));
        options.bundleDirectory = [bundle] { return bundle; };
        options.platformId = QStringLiteral("linux-x64");
        services.downloader = std::make_shared<RuntimeDownloadService>(options);
        services.serial = std::move(serial);
        return services;
    }

private:
    QTemporaryDir dir_;
};
