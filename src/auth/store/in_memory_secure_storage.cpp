/*
 * Answers the storage calls from a hash without ever suspending; while the failing switch is on,
 * reads give Failed and changes give false with the hash untouched.
 */
#include "auth/store/in_memory_secure_storage.h"

QCoro::Task<SecureKeyValueStorage::ReadResult> InMemorySecureStorage::read(QString key)
{
    if (failing)
        co_return ReadResult{ReadStatus::Failed, {}};
    const auto found = items.constFind(key);
    if (found == items.constEnd())
        co_return ReadResult{ReadStatus::Missing, {}};
    co_return ReadResult{ReadStatus::Found, *found};
}

QCoro::Task<bool> InMemorySecureStorage::write(QString key, QString value)
{
    if (failing)
        co_return false;
    items.insert(key, value);
    co_return true;
}

QCoro::Task<bool> InMemorySecureStorage::remove(QString key)
{
    if (failing)
        co_return false;
    // Removing an absent key succeeds as well.
    items.remove(key);
    co_return true;
}
