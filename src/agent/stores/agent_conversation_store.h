#pragma once

#include "agent/stores/agent_conversation_snapshot.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AgentConversationFile;

// Every agent conversation of every device or board session, addressed by the
// conversation key of the session's host.
class AgentConversationStore {
public:
    virtual ~AgentConversationStore() = default;
    // Never fails: a missing or damaged file gives none.
    virtual QCoro::Task<std::optional<AgentConversationSnapshot>> load(QString key) = 0;
    // Fails with AgentStoreException when the file could not be written.
    virtual QCoro::Task<> save(QString key, AgentConversationSnapshot snapshot) = 0;
};

// Keeps them in "orvexdeck-agent-conversations.json" (one member per key) in the
// application-support folder, owner-only. Decoding and encoding run on worker threads.
class FileAgentConversationStore : public AgentConversationStore {
public:
    static constexpr auto kFileName = "orvexdeck-agent-conversations.json";

    // path: the file; empty for the application-support file.
    explicit FileAgentConversationStore(QString path = QString());
    ~FileAgentConversationStore() override;

    QCoro::Task<std::optional<AgentConversationSnapshot>> load(QString key) override;
    QCoro::Task<> save(QString key, AgentConversationSnapshot snapshot) override;

    QString path() const;

private:
    std::shared_ptr<AgentConversationFile> file_;
};
