#pragma once

#include "dovrel/dovrel_hotspot_password.h"
#include "dovrel/dovrel_system_info.h"

#include "device_tools/ssh/ssh_command_shell.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

enum class DovrelServiceAction { start, stop, restart };

// A step on the robot that ran but failed (a non-zero exit, sudo refusing the password).
class DovrelSystemCommandFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The humanoid's system settings over its own SSH login: the info script, the type file,
// the Wi-Fi mode and the two services. Connection failures fail with SshConnectionException,
// failed steps with DovrelSystemCommandFailed.
class DovrelSystemService {
public:
    // hotspotPassword: what a Wi-Fi switch writes when the robot has no hotspot password
    // (the setting in the system keychain when none is given).
    explicit DovrelSystemService(SshShellLogin login,
                                 std::shared_ptr<DovrelHotspotPasswordSetting> hotspotPassword = {});

    const SshShellLogin &login() const { return shell_.login(); }

    QCoro::Task<DovrelSystemInfo> fetch();
    // Installs a new wifi_conf.py for the mode and restarts wifi.service. The script goes
    // on standard input into a private temporary file that is removed in every case; the
    // hotspot password is the robot's current one, or the setting (read at each switch)
    // when it has none.
    QCoro::Task<> applyWifiMode(DovrelWifiMode mode, QString staSsid = {}, QString staPassword = {});
    QCoro::Task<> setServiceState(QString unit, DovrelServiceAction action);
    // Sets KEY='value' in ~/Dovrel/.typerc (quotes dropped from the value): the first line
    // of the key is replaced, or the line appended. The file is written beside the old one
    // and renamed over it, so a failed write leaves it as it was.
    QCoro::Task<> setConfig(QString key, QString value);
    // Closes the login; the service is kept alive until it has.
    static QCoro::Task<> dispose(std::shared_ptr<DovrelSystemService> service);

    // The Python program that rewrites the type file (key and value as Base64 inside).
    static QString typeFileScript(const QString &key, const QString &value);

private:
    SshCommandShell shell_;
    std::shared_ptr<DovrelHotspotPasswordSetting> hotspotPassword_;
};
