#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

// The system keychain as a key-value store of texts.
class SecureKeyValueStorage {
public:
    enum class ReadStatus { Found, Missing, Failed };
    struct ReadResult {
        ReadStatus status = ReadStatus::Missing;
        QString value;
    };

    virtual ~SecureKeyValueStorage() = default;

    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    // Both answer whether the change was stored.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
};
