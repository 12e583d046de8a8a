#pragma once

#include "agent/stores/agent_secret_store.h"
#include "agent/settings/agent_settings.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

class SaveChain;

class AgentSettingsStore {
public:
    virtual ~AgentSettingsStore() = default;
    // Never fails: a missing or damaged file gives the default record.
    virtual QCoro::Task<AgentSettings> load() = 0;
    // Fails with AgentStoreException when this save could not be written.
    virtual QCoro::Task<> save(AgentSettings settings) = 0;
};

// Keeps the settings in "orvexdeck-agent-settings.json" in the application-support
// folder, owner-only and without the API key, and clears any key left in the keychain.
// Every store of the same file (one per session) shares one save chain.
class FileAgentSettingsStore : public AgentSettingsStore {
public:
    static constexpr auto kFileName = "orvexdeck-agent-settings.json";

    // path: the file, empty for the application-support file; secrets: the keychain
    // entry of the key, a SecureAgentSecretStore when none is given.
    explicit FileAgentSettingsStore(QString path = QString(), std::shared_ptr<AgentSecretStore> secrets = {});
    ~FileAgentSettingsStore() override;

    // The stored record with its model and endpoint corrected, without model options
    // or key.
    QCoro::Task<AgentSettings> load() override;
    QCoro::Task<> save(AgentSettings settings) override;

    const QString &path() const { return path_; }

private:
    QString path_;
    std::shared_ptr<AgentSecretStore> secrets_;
    std::shared_ptr<SaveChain> saves_;
};
