/*
 * Keeps the preferences as one JSON text in a single storage item, so all fields are replaced
 * together. The base class is built without a path or keychain, so its own load and save would do
 * nothing here; the inherited clearSession works through these overrides.
 */
#include "auth/store/secure_auth_local_store.h"

using Json = nlohmann::ordered_json;

SecureAuthLocalStore::SecureAuthLocalStore(std::shared_ptr<SecureKeyValueStorage> storage)
    : storage_(std::move(storage))
{
}

QCoro::Task<AuthLocalPrefs> SecureAuthLocalStore::load()
{
    std::shared_ptr<SecureKeyValueStorage> storage = storage_;
    const QString key = QString::fromLatin1(kItem);
    const auto item = co_await storage->read(key);
    if (item.status != SecureKeyValueStorage::ReadStatus::Found || item.value.isEmpty())
        co_return AuthLocalPrefs{};
    const QByteArray utf8 = item.value.toUtf8();
    // Malformed text gives a discarded value, not an exception.
    const Json value = Json::parse(utf8.begin(), utf8.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        co_return AuthLocalPrefs{};
    co_return AuthLocalPrefs::fromJson(value);
}

QCoro::Task<> SecureAuthLocalStore::save(AuthLocalPrefs prefs)
{
    std::shared_ptr<SecureKeyValueStorage> storage = storage_;
    const QString key = QString::fromLatin1(kItem);
    const QString text = QString::fromStdString(prefs.toJson().dump());
    co_await storage->write(key, text);
}
