#pragma once

#include "auth/store/secure_key_value_storage.h"

#include <QHash>

// A keychain held in memory, for tests and for runs without a system keychain.
// Failures can be switched on to act like a locked or missing keychain.
class InMemorySecureStorage : public SecureKeyValueStorage {
public:
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    QHash<QString, QString> items;
    bool failing = false;
};
