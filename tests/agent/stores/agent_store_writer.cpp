// Saves the agent settings and a conversation over and over, generation after
// generation, until it is killed. Started by the killed-writer test.
//   agent_store_writer <folder> <first generation>
#include "agent/stores/agent_conversation_store.h"
#include "agent/stores/agent_settings_store.h"
#include "auth/store/in_memory_secure_storage.h"

#include "agent/stores/agent_store_writer_snapshot.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

// The arguments are taken by value because the coroutine outlives the call; a reference to the
// caller's temporary would dangle after the first suspension.
QCoro::Task<> saveForever(QString folder, int generation)
{
    FileAgentSettingsStore settingsStore(QDir(folder).filePath(QStringLiteral("settings.json")),
                                         std::make_shared<SecureAgentSecretStore>(std::make_shared<InMemorySecureStorage>()));
    FileAgentConversationStore conversationStore(QDir(folder).filePath(QStringLiteral("conversations.json")));
    std::printf("ready\n");
    // The test waits for this output before it starts its delay. Output to a pipe is buffered, so
    // without the flush the word would stay in this process.
    std::fflush(stdout);
    // Each save is awaited before the next, so at a kill the settings are at most one generation
    // ahead of the conversation.
    for (;; ++generation) {
        AgentSettings settings;
        settings.model = AgentStoreWriterSnapshot::modelOf(generation);
        auto savingSettings = settingsStore.save(settings);
        co_await savingSettings;
        auto savingConversation = conversationStore.save(QStringLiteral("robot"), AgentStoreWriterSnapshot::of(generation));
        co_await savingConversation;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    // The returned task is dropped: the coroutine starts with the call and goes on from the event
    // loop below.
    saveForever(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]));
    return app.exec();
}
