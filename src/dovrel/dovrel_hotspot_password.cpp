/*
 * Reads and writes the hotspot password through an asynchronous key-value storage, with one
 * validity check applied in both directions. An entry that fails the check is treated on reading
 * like a missing one.
 */
#include "dovrel/dovrel_hotspot_password.h"

#include "auth/store/keychain_secure_storage.h"

DovrelHotspotPasswordSetting::DovrelHotspotPasswordSetting(std::shared_ptr<SecureKeyValueStorage> storage)
    : storage_(storage ? std::move(storage) : std::make_shared<KeychainSecureStorage>())
{
}

QCoro::Task<QString> DovrelHotspotPasswordSetting::read()
{
    // The coroutine's own share keeps the storage alive while it waits, even if this setting is
    // destroyed meanwhile.
    auto storage = storage_;
    auto reading = storage->read(QString::fromLatin1(kEntry));
    const SecureKeyValueStorage::ReadResult stored = co_await reading;
    if (stored.status == SecureKeyValueStorage::ReadStatus::Found && problemWith(stored.value).isEmpty())
        co_return stored.value;
    co_return QString::fromLatin1(kDefault);
}

QCoro::Task<QString> DovrelHotspotPasswordSetting::write(QString password)
{
    // Checked before the storage is touched, so a refused password leaves the earlier entry in
    // place.
    const QString problem = problemWith(password);
    if (!problem.isEmpty())
        co_return problem;
    auto storage = storage_;
    auto writing = storage->write(QString::fromLatin1(kEntry), password);
    if (!co_await writing)
        co_return QStringLiteral("无法把热点密码保存到系统钥匙串。");
    co_return QString();
}

QString DovrelHotspotPasswordSetting::problemWith(const QString &password)
{
    if (password.size() < 8)
        return QStringLiteral("热点密码至少需要 8 个字符。");
    if (password.size() > 63)
        return QStringLiteral("热点密码最多 63 个字符。");
    for (const QChar character : password) {
        // Space (0x20) passes; a tab (0x09) or "é" (0xe9) does not.
        if (character.unicode() < 0x20 || character.unicode() > 0x7e)
            return QStringLiteral("热点密码只能使用英文字母、数字、空格和英文符号。");
    }
    return {};
}
