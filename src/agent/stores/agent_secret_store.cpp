/*
 * Writes or removes the API key entry through a SecureKeyValueStorage, and turns its plain success
 * flag into an exception with a message for the user.
 */
#include "agent/stores/agent_secret_store.h"

#include "agent/stores/agent_store_exception.h"
#include "auth/store/keychain_secure_storage.h"

SecureAgentSecretStore::SecureAgentSecretStore(std::shared_ptr<SecureKeyValueStorage> storage)
    : storage_(storage ? std::move(storage) : std::make_shared<KeychainSecureStorage>())
{
}

QCoro::Task<> SecureAgentSecretStore::writeApiKey(QString value)
{
    // The local copy keeps the storage alive while the coroutine is suspended, even if this store
    // is destroyed.
    auto storage = storage_;
    const QString entry = QString::fromLatin1(kApiKeyEntry);
    bool stored = false;
    if (value.isEmpty()) {
        auto removal = storage->remove(entry);
        stored = co_await removal;
    } else {
        auto writing = storage->write(entry, value);
        stored = co_await writing;
    }
    if (!stored)
        throw AgentStoreException(value.isEmpty() ? QStringLiteral("无法从系统钥匙串中移除 Agent API Key。")
                                                  : QStringLiteral("无法把 Agent API Key 保存到系统钥匙串。"));
}
