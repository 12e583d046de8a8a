#pragma once

#include <QHash>
#include <QSet>
#include <QString>

struct DeviceSshCredentials {
    QString username;
    QString password;
    bool operator==(const DeviceSshCredentials &) const = default;
};

// Chooses the login for a product type: an override, else the product word's fixed
// family, else the substring rules. The built-in logins are read from the application's
// settings resource; they are never logged or shown.
class DeviceSshCredentialStore {
public:
    DeviceSshCredentialStore(QHash<QString, DeviceSshCredentials> overrides, DeviceSshCredentials jetson,
                             DeviceSshCredentials raspberryPi, QSet<QString> raspberryPiWords,
                             QSet<QString> jetsonWords);

    // The shipped configuration: no overrides, the built-in logins.
    static const DeviceSshCredentialStore &builtIn();

    DeviceSshCredentials credentialsFor(const QString &productType) const;

    const QHash<QString, DeviceSshCredentials> &overrides() const { return overrides_; }
    const DeviceSshCredentials &defaultCredentials() const { return jetson_; }
    DeviceSshCredentialStore withOverrides(QHash<QString, DeviceSshCredentials> overrides) const;

private:
    QHash<QString, DeviceSshCredentials> overrides_;
    DeviceSshCredentials jetson_;
    DeviceSshCredentials raspberryPi_;
    QSet<QString> raspberryPiWords_;
    QSet<QString> jetsonWords_;
};
