// A writer process killed at random points while it saves the settings and a large
// conversation over and over: every kill leaves both files whole (the previous or the
// new generation, never less), and another session's key untouched.
#include "agent/stores/agent_conversation_store.h"
#include "agent/stores/agent_settings_store.h"
#include "auth/store/in_memory_secure_storage.h"

#include "agent/agent_test_support.h"
#include "agent/stores/agent_store_writer_snapshot.h"
#include "support/await_task.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace {

namespace Files = AgentStoreTestFiles;
namespace Writer = AgentStoreWriterSnapshot;

struct Seen {
    int settings = -1;
    int conversation = -1;
};

Seen loadGenerations(const QString &folder, const AgentConversationSnapshot &otherKey)
{
    FileAgentSettingsStore settingsStore(QDir(folder).filePath(QStringLiteral("settings.json")),
                                         std::make_shared<SecureAgentSecretStore>(std::make_shared<InMemorySecureStorage>()));
    FileAgentConversationStore conversationStore(QDir(folder).filePath(QStringLiteral("conversations.json")));
    Seen seen;
    const QString model = awaitTask(settingsStore.load()).model;
    if (model.startsWith(QStringLiteral("model-")))
        seen.settings = model.mid(6).toInt();
    const auto robot = awaitTask(conversationStore.load(QStringLiteral("robot")));
    if (robot)
        seen.conversation = Writer::generationOf(*robot);
    const auto other = awaitTask(conversationStore.load(QStringLiteral("other-session")));
    EXPECT_EQ(other, otherKey) << "the other session's snapshot changed";
    return seen;
}

// A hundred kills in four runs of 25, each its own suite with its own kill times, so
// CTest runs them side by side (a writer start costs most of a second on two processors).
class AgentStoresKilledWriter : public ::testing::TestWithParam<unsigned> {};

TEST_P(AgentStoresKilledWriter, EveryKillLeavesWholeFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const AgentConversationSnapshot otherKey = Writer::of(7);
    // How long one generation takes here, only to spread the kills over a few of them.
    QElapsedTimer clock;
    clock.start();
    {
        FileAgentSettingsStore settingsStore(folder.filePath(QStringLiteral("settings.json")),
                                             std::make_shared<SecureAgentSecretStore>(std::make_shared<InMemorySecureStorage>()));
        AgentSettings settings;
        settings.model = Writer::modelOf(0);
        awaitTask(settingsStore.save(settings));
        FileAgentConversationStore conversationStore(folder.filePath(QStringLiteral("conversations.json")));
        awaitTask(conversationStore.save(QStringLiteral("other-session"), otherKey));
        awaitTask(conversationStore.save(QStringLiteral("robot"), Writer::of(0)));
    }
    const int spreadMs = std::clamp<int>(int(clock.elapsed()) * 3, 20, 400);
    ASSERT_EQ(loadGenerations(folder.path(), otherKey).conversation, 0);

    std::mt19937 random(20240506 + GetParam());
    std::uniform_int_distribution<int> delayMs(0, spreadMs);
    Seen last{0, 0};
    int nextGeneration = 1;
    int advanced = 0;
    constexpr int kKills = 25;
    for (int iteration = 0; iteration < kKills; ++iteration) {
        QProcess writer;
        writer.start(QStringLiteral(AGENT_STORE_WRITER), {folder.path(), QString::number(nextGeneration)});
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << "the writer did not start";
        QThread::msleep(ulong(delayMs(random)));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);

        const Seen seen = loadGenerations(folder.path(), otherKey);
        ASSERT_GE(seen.settings, last.settings) << "iteration " << iteration << ": the settings went back or were lost";
        ASSERT_GE(seen.conversation, last.conversation) << "iteration " << iteration << ": the conversation went back, "
                                                           "was lost or mixed";
        advanced += seen.conversation > last.conversation ? 1 : 0;
        last = seen;
        nextGeneration = std::max(seen.settings, seen.conversation) + 1;
        ASSERT_TRUE(Files::setAside(folder.filePath(QStringLiteral("conversations.json"))).isEmpty());
        ASSERT_TRUE(Files::setAside(folder.filePath(QStringLiteral("settings.json"))).isEmpty());
    }
    // How the kills fell is for the reader, not an assertion: timing varies per machine.
    std::cout << kKills << " kills over up to " << spreadMs << " ms; the conversation advanced in " << advanced
              << " of them, to generation " << last.conversation << "\n";
}

INSTANTIATE_TEST_SUITE_P(Kills1To25, AgentStoresKilledWriter, ::testing::Values(0u));
INSTANTIATE_TEST_SUITE_P(Kills26To50, AgentStoresKilledWriter, ::testing::Values(1u));
INSTANTIATE_TEST_SUITE_P(Kills51To75, AgentStoresKilledWriter, ::testing::Values(2u));
INSTANTIATE_TEST_SUITE_P(Kills76To100, AgentStoresKilledWriter, ::testing::Values(3u));

} // namespace
