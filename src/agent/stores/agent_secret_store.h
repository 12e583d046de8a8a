#pragma once

#include "auth/store/secure_key_value_storage.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

// Where the model API key could be kept outside the settings file.
class AgentSecretStore {
public:
    virtual ~AgentSecretStore() = default;
    // An empty value removes the entry.
    virtual QCoro::Task<> writeApiKey(QString value) = 0;
};

// The key in the system keychain under "orvexdeck.agent.api-key". The settings store
// only ever clears it, so no key outlives the session that typed it.
class SecureAgentSecretStore : public AgentSecretStore {
public:
    static constexpr auto kApiKeyEntry = "orvexdeck.agent.api-key";

    // storage: the system keychain when none is given.
    explicit SecureAgentSecretStore(std::shared_ptr<SecureKeyValueStorage> storage = {});

    // Fails with AgentStoreException when the keychain refuses the change.
    QCoro::Task<> writeApiKey(QString value) override;

private:
    std::shared_ptr<SecureKeyValueStorage> storage_;
};
