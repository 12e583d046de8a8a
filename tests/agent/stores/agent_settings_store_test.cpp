// The settings file: corrections on load, no key on disk, keychain entry cleared,
// owner-only, ordered saves shared by every store of the file.
#include "agent/stores/agent_settings_store.h"
#include "agent/stores/agent_store_exception.h"
#include "auth/store/in_memory_secure_storage.h"

#include "agent/agent_test_support.h"
#include "support/await_task.h"
#include "support/task_outcome.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
namespace Files = AgentStoreTestFiles;

// Taken from the secret store's own constant, so the tests look at the very entry that the store
// writes and clears.
const QString kKeyEntry = QString::fromLatin1(SecureAgentSecretStore::kApiKeyEntry);

// Declaration order matters, as each member is built from earlier ones: secrets from keychain,
// store from path and secrets. The tests keep the shared keychain pointer so they can plant
// entries or make it fail while the store is using the same object.
struct SettingsFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("support/orvexdeck-agent-settings.json"));
    std::shared_ptr<InMemorySecureStorage> keychain = std::make_shared<InMemorySecureStorage>();
    std::shared_ptr<SecureAgentSecretStore> secrets = std::make_shared<SecureAgentSecretStore>(keychain);
    FileAgentSettingsStore store{path, secrets};

    AgentSettings load() { return awaitTask(store.load()); }
};

TEST(AgentSettingsStoreLoad, FirstStartGivesDefaults)
{
    SettingsFile file;
    const AgentSettings loaded = file.load();
    EXPECT_EQ(loaded, AgentSettings());
    EXPECT_EQ(loaded.model, QStringLiteral("vx-7.1-flint"));
    EXPECT_EQ(loaded.contextWindowTokens, 128000);
    // Loading defaults must not create the file; only a save does.
    EXPECT_FALSE(QFileInfo::exists(file.path));
}

TEST(AgentSettingsStoreLoad, CorrectsModelAndEndpoint)
{
    struct Case {
        Json stored;
        QString model;
        QString endpoint;
    };
    const QString gateway = AgentSettings::defaultEndpoint();
    // Model names are trimmed, and a short name is matched without regard to case: " Cinder"
    // becomes vx-7.1-cinder. An unknown name such as " qwen2.5-coder:7b " is only trimmed. A blank
    // endpoint falls back to the default, but one with text keeps its surrounding spaces, as the
    // last case shows.
    const Case cases[] = {
        {Json{{"model", " flint "}, {"endpoint", "http://a/v1"}}, QStringLiteral("vx-7.1-flint"), QStringLiteral("http://a/v1")},
        {Json{{"model", "   "}, {"endpoint", "   "}}, QStringLiteral("vx-7.1-flint"), gateway},
        {Json{{"model", " Cinder"}}, QStringLiteral("vx-7.1-cinder"), gateway},
        {Json{{"model", " qwen2.5-coder:7b "}, {"endpoint", " http://127.0.0.1:11434/v1 "}}, QStringLiteral("qwen2.5-coder:7b"),
         QStringLiteral(" http://127.0.0.1:11434/v1 ")},
    };
    for (const Case &test : cases) {
        // A new folder and store for each case, so nothing loaded in one can show up in the next.
        SettingsFile file;
        Files::write(file.path, QByteArray::fromStdString(test.stored.dump()));
        const AgentSettings loaded = file.load();
        EXPECT_EQ(loaded.model, test.model) << test.stored.dump();
        EXPECT_EQ(loaded.endpoint, test.endpoint) << test.stored.dump();
    }
}

TEST(AgentSettingsStoreSave, NoKeyOnDiskOwnerOnlyAndKeychainEntryCleared)
{
    SettingsFile file;
    // The file starts out with a key, a list of model options and a mode open to others. The first
    // two must be gone after loading, the last after saving.
    Files::write(file.path,
                 R"({"endpoint":"http://a/v1","model":"gpt-5.5","apiKey":"sk-stored","modelOptions":["x","y"],)"
                 R"("contextWindowTokens":64000,"reasoningEffort":"high"})",
                 0644);
    file.keychain->items.insert(kKeyEntry, QStringLiteral("sk-keychain"));

    AgentSettings loaded = file.load();
    // Neither the key in the file nor the one in the keychain reaches the loaded settings.
    EXPECT_TRUE(loaded.apiKey.isEmpty());
    EXPECT_TRUE(loaded.modelOptions.isEmpty());
    EXPECT_EQ(loaded.contextWindowTokens, 64000);

    loaded.apiKey = QStringLiteral("sk-typed-this-session");
    awaitTask(file.store.save(loaded));
    const QByteArray written = Files::read(file.path);
    EXPECT_FALSE(written.contains("apiKey"));
    // All three keys used in this test begin with sk-, so this also catches a key written under
    // some other member name.
    EXPECT_FALSE(written.contains("sk-"));
    // The member stays in the file as an empty list rather than being left out.
    EXPECT_EQ(Files::readJson(file.path)["modelOptions"].dump(), "[]");
    EXPECT_EQ(Files::mode(file.path), 0600);
    EXPECT_FALSE(file.keychain->items.contains(kKeyEntry));
    EXPECT_FALSE(QFileInfo::exists(file.path + QStringLiteral(".tmp")));

    // A keychain that refuses the removal never fails the save.
    file.keychain->items.insert(kKeyEntry, QStringLiteral("sk-keychain"));
    file.keychain->failing = true;
    loaded.model = QStringLiteral("gpt-5.4");
    EXPECT_NO_THROW(awaitTask(file.store.save(loaded)));
    // The save not only stays quiet about the keychain, it has also written the new model.
    EXPECT_EQ(Files::readJson(file.path)["model"], "gpt-5.4");
    file.keychain->failing = false;
    EXPECT_EQ(file.load().model, QStringLiteral("gpt-5.4"));
}

TEST(AgentSettingsStoreSave, SecretStoreWritesAndClearsTheKeychainEntry)
{
    auto keychain = std::make_shared<InMemorySecureStorage>();
    SecureAgentSecretStore secrets(keychain);
    awaitTask(secrets.writeApiKey(QStringLiteral("sk-1")));
    EXPECT_EQ(keychain->items.value(kKeyEntry), QStringLiteral("sk-1"));
    // Writing an empty key removes the entry. The check uses contains(), because value() returns
    // an empty string for a missing entry and for an empty one alike.
    awaitTask(secrets.writeApiKey(QString()));
    EXPECT_FALSE(keychain->items.contains(kKeyEntry));
    keychain->failing = true;
    // Called directly, the secret store reports the refusal. It is the settings save that carries
    // on regardless, as the test before this one shows.
    EXPECT_THROW(awaitTask(secrets.writeApiKey(QString())), AgentStoreException);
}

TEST(AgentSettingsStoreLoad, UnreadableFileIsKeptAside)
{
    SettingsFile file;
    Files::write(file.path, "{\"model\": \"gpt");
    EXPECT_EQ(file.load(), AgentSettings());
    const QStringList aside = Files::setAside(file.path);
    ASSERT_EQ(aside.size(), 1);
    // setAside returns bare file names, hence the folder in front. The copy has to hold the
    // damaged text byte for byte.
    EXPECT_EQ(Files::read(QFileInfo(file.path).absolutePath() + u'/' + aside.front()), "{\"model\": \"gpt");
    awaitTask(file.store.save(AgentSettings()));
    EXPECT_EQ(file.load(), AgentSettings());
}

TEST(AgentSettingsStoreSave, BackToBackSavesInOrderAFailureDoesNotStopTheNext)
{
    SettingsFile file;
    AgentSettings first;
    first.model = QStringLiteral("first-model");
    AgentSettings second;
    second.model = QStringLiteral("second-model");
    file.keychain->items.insert(kKeyEntry, QStringLiteral("sk"));
    {
        // The inner block limits the helper to these two saves. It fails one chmod, and as saves
        // run in the order they were started, that one belongs to the first.
        Files::FailingChmodOnce failingChmod;
        auto firstOutcome = startTask(file.store.save(first));
        auto secondOutcome = startTask(file.store.save(second));
        ASSERT_TRUE(spinUntil([&] { return firstOutcome->finished && secondOutcome->finished; }));
        EXPECT_TRUE(firstOutcome->failed);
        EXPECT_EQ(firstOutcome->message, QStringLiteral("chmod: 无法更改权限"));
        EXPECT_FALSE(secondOutcome->failed) << secondOutcome->message.toStdString();
    }
    EXPECT_EQ(file.load().model, QStringLiteral("second-model"));
    EXPECT_EQ(Files::mode(file.path), 0600);
    EXPECT_FALSE(file.keychain->items.contains(kKeyEntry)); // the successful save cleared it

    // The failure names the tool and its arguments.
    Files::FailingChmodOnce failingChmod;
    // EXPECT_THROW would not give access to the exception, and its command is what matters here.
    // FAIL() is reached only when the save did not throw.
    try {
        awaitTask(file.store.save(first));
        FAIL() << "the save should fail";
    } catch (const AgentStoreException &error) {
        // The path is the file's real name, not the .tmp one. The extra parentheses keep the macro
        // from splitting the list at its commas.
        EXPECT_EQ(error.command(), (QStringList{QStringLiteral("chmod"), QStringLiteral("600"), file.path}));
    }
}

TEST(AgentSettingsStoreSave, StoresOfOneFileShareTheirSaves)
{
    SettingsFile file;
    FileAgentSettingsStore otherSession(file.path, file.secrets);
    AgentSettings saved;
    saved.model = QStringLiteral("claude-sonnet-4");
    // Not awaited, so the save can still be under way when the other store begins to load.
    auto saving = startTask(file.store.save(saved));
    // Started after the save, the other session's load waits for it.
    const AgentSettings loaded = awaitTask(otherSession.load());
    // The load has returned, so a finished save here means the load waited for it. Without sharing
    // between the stores it could have read the file before the save and returned defaults.
    EXPECT_TRUE(saving->finished);
    EXPECT_EQ(loaded.model, QStringLiteral("claude-sonnet-4"));
}

} // namespace
