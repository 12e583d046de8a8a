/*
 * Splits the login preferences between a JSON file and two keychain items. Loading starts from the
 * file and lets an item found in the keychain replace the file's value; saving writes the file
 * first, then writes or removes each item. Clearing the session is a load followed by a save, both
 * virtual, so a subclass's versions are used. Without a keychain, loading gives the defaults and
 * saving does nothing.
 */
#include "auth/store/auth_local_store.h"

#include "common/atomic_json_file.h"

using Json = nlohmann::ordered_json;

AuthLocalStore::AuthLocalStore() = default;

AuthLocalStore::AuthLocalStore(QString filePath, std::shared_ptr<SecureKeyValueStorage> keychain)
    : filePath_(std::move(filePath))
    , keychain_(std::move(keychain))
{
}

AuthLocalStore::~AuthLocalStore() = default;

QCoro::Task<AuthLocalPrefs> AuthLocalStore::load()
{
    if (!keychain_)
        co_return AuthLocalPrefs{};
    const AtomicJsonFile::LoadResult file = AtomicJsonFile::load(filePath_);
    if (file.status != AtomicJsonFile::LoadStatus::Loaded || !file.value.is_object())
        co_return AuthLocalPrefs{};

    // Earlier versions kept the password and the token in the file; they are still
    // read from there until the next save moves them into the keychain.
    AuthLocalPrefs prefs = AuthLocalPrefs::fromJson(file.value);
    // The coroutine holds its own reference, so the keychain outlives the waits below even if the
    // store is destroyed meanwhile.
    std::shared_ptr<SecureKeyValueStorage> keychain = keychain_;
    const QString passwordItem = QString::fromLatin1(kPasswordItem);
    const QString tokenItem = QString::fromLatin1(kTokenItem);
    const auto password = co_await keychain->read(passwordItem);
    // Missing and Failed both keep the value the file gave.
    if (password.status == SecureKeyValueStorage::ReadStatus::Found)
        prefs.password = password.value;
    const auto token = co_await keychain->read(tokenItem);
    if (token.status == SecureKeyValueStorage::ReadStatus::Found)
        prefs.token = token.value;
    co_return prefs;
}

QCoro::Task<> AuthLocalStore::save(AuthLocalPrefs prefs)
{
    if (!keychain_)
        co_return;
    std::shared_ptr<SecureKeyValueStorage> keychain = keychain_;
    AtomicJsonFile::save(filePath_, prefs.toFileJson(), {AtomicJsonFile::Permissions::OwnerOnly});

    const QString passwordItem = QString::fromLatin1(kPasswordItem);
    if (!prefs.password.isEmpty())
        co_await keychain->write(passwordItem, prefs.password);
    else
        co_await keychain->remove(passwordItem);

    const QString tokenItem = QString::fromLatin1(kTokenItem);
    // An empty token counts as none: its item is removed, not stored as an empty text.
    if (prefs.token && !prefs.token->isEmpty())
        co_await keychain->write(tokenItem, *prefs.token);
    else
        co_await keychain->remove(tokenItem);
}

QCoro::Task<> AuthLocalStore::clearSession()
{
    AuthLocalPrefs prefs = co_await load();
    prefs.keepSignedIn = false;
    prefs.token.reset();
    co_await save(std::move(prefs));
}
