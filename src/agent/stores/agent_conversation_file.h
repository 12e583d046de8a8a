#pragma once

#include "agent/stores/agent_conversation_file_io.h"
#include "agent/stores/agent_conversation_snapshot.h"
#include "common/save_chain.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

// The conversation file as the whole process sees it: one per path (agentObjectForFile),
// shared by the stores of every session. Loads and saves of all of them run one after
// another on its save chain, so two sessions saving at once never drop each other's
// keys. A save waiting for its turn is replaced by a newer save of the same key, so a
// long streamed turn writes the latest state once instead of every step.
class AgentConversationFile : public std::enable_shared_from_this<AgentConversationFile> {
public:
    explicit AgentConversationFile(QString path);
    ~AgentConversationFile();

    const QString &path() const { return path_; }

    // After every save started before it; none when nothing usable is stored under key.
    QCoro::Task<std::optional<AgentConversationSnapshot>> load(QString key);

    // Completes when a write holding this snapshot (or a newer one of the key) is on
    // disk; fails with AgentStoreException when that write failed.
    QCoro::Task<> save(QString key, AgentConversationSnapshot snapshot);

private:
    struct PendingSave {
        QString key;
        AgentConversationSnapshot snapshot;
        quint64 generation = 0; // loads started before it: a write never crosses a load
        QString failure;
        QStringList failedCommand;
    };

    // Writes the waiting saves made before load number generation.
    QCoro::Task<> writePending(quint64 generation);

    QString path_;
    SaveChain chain_;
    std::vector<std::shared_ptr<PendingSave>> pending_;
    quint64 loadGeneration_ = 0;
    AgentConversationFileIo::KnownFile known_; // handed to each worker and back
};
