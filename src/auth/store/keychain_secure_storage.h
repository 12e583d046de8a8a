#pragma once

#include "auth/store/secure_key_value_storage.h"

// The system keychain through QtKeychain (the Secret Service on Linux, the Keychain
// on macOS); items live under one service name.
class KeychainSecureStorage : public SecureKeyValueStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("OrvexDeck"));

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString service_;
};
