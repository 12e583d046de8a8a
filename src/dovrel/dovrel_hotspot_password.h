#pragma once

#include "auth/store/secure_key_value_storage.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

// The hotspot password a Wi-Fi switch writes for a robot that has none of its own: a
// setting of the application kept in the system keychain (never in a file), the robots'
// shipped default while none is stored.
class DovrelHotspotPasswordSetting {
public:
    static constexpr auto kEntry = "orvexdeck.dovrel.hotspot-password";
    // Eight lower-case letters, as the robots ship it.
    static constexpr auto kDefault = "kelvador";

    // storage: the system keychain when none is given.
    explicit DovrelHotspotPasswordSetting(std::shared_ptr<SecureKeyValueStorage> storage = {});

    // The stored password; the default when none is stored or the keychain cannot be read.
    QCoro::Task<QString> read();
    // Stores password when a hotspot can use it; gives why not, or "" once stored.
    QCoro::Task<QString> write(QString password);

    // Why WPA cannot use password for the hotspot ("" when it can): 8 to 63 printable
    // ASCII characters.
    static QString problemWith(const QString &password);

private:
    std::shared_ptr<SecureKeyValueStorage> storage_;
};
