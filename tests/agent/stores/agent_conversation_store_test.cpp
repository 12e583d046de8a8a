// The conversation file: keys kept side by side, damaged files, concurrent sessions,
// coalesced saves, owner-only mode, and the member splitting behind large files.
#include "agent/stores/agent_conversation_store.h"
#include "agent/stores/agent_store_exception.h"
#include "agent/stores/json_object_members.h"
#include "common/atomic_json_file.h"

#include "agent/agent_test_support.h"
#include "support/await_task.h"
#include "support/task_outcome.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Snapshot = AgentConversationSnapshot;
namespace Files = AgentStoreTestFiles;

// The mark comes back as the title of the snapshot's first conversation, which is where markOf
// looks for it. The message count only makes the saved text larger.
Snapshot snapshotMarked(const QString &mark, int messages = 1) { return AgentTestRecords::markedSnapshot(mark, messages); }

// Gives an empty string both for no snapshot and for one without conversations. A key that went
// missing thus shows as a failed comparison with the expected mark, not as a crash on an empty
// optional.
QString markOf(const std::optional<Snapshot> &snapshot)
{
    return snapshot && !snapshot->conversations.isEmpty() ? snapshot->conversations.front().title : QString();
}

// The members depend on their order: path is built from dir and store from path. Destruction runs
// the other way, so the store is gone before the temporary directory is removed. The support
// subfolder is not created here, so a test whose first write is a save also checks that the store
// makes the folder.
struct ConversationFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("support/orvexdeck-agent-conversations.json"));
    FileAgentConversationStore store{path};

    // Both wrappers wait for the task to end, so calls through them run strictly one after
    // another. Tests that need overlapping work call file.store through startTask instead.
    std::optional<Snapshot> load(const QString &key) { return awaitTask(store.load(key)); }
    void save(const QString &key, const Snapshot &snapshot) { awaitTask(store.save(key, snapshot)); }
};

TEST(AgentConversationStore, KeysLiveSideBySide)
{
    ConversationFile file;
    // A file that does not exist yet reads as no snapshot, not as an error.
    EXPECT_FALSE(file.load(QStringLiteral("robot-1")));
    file.save(QStringLiteral("robot-1"), snapshotMarked(QStringLiteral("first")));
    Json json = Files::readJson(file.path);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json.size(), 1u);
    EXPECT_EQ(json["robot-1"], snapshotMarked(QStringLiteral("first")).toJson());
    EXPECT_EQ(Files::mode(file.path), 0600);

    // Another key written by someone else: saving ours leaves it as it was.
    json["board \"2\""] = snapshotMarked(QStringLiteral("other")).toJson();
    // The key contains quotes, so it is escaped on disk and has to survive the store's rewrite.
    // The looser mode 0644 makes the later check for 0600 meaningful: the save has to set the mode
    // again, not just keep what it finds.
    Files::write(file.path, QByteArray::fromStdString(json.dump(2)), 0644);
    file.save(QStringLiteral("robot-1"), snapshotMarked(QStringLiteral("second")));
    const Json after = Files::readJson(file.path);
    EXPECT_EQ(after["board \"2\""], snapshotMarked(QStringLiteral("other")).toJson());
    // ordered_json keeps members in file order, so begin() is the first one on disk. A sorting
    // JSON type would put the board key first whatever the store had written.
    EXPECT_EQ(after.begin().key(), "robot-1"); // member order kept
    EXPECT_EQ(Files::mode(file.path), 0600);
    EXPECT_EQ(markOf(file.load(QStringLiteral("robot-1"))), QStringLiteral("second"));
    EXPECT_EQ(markOf(file.load(QStringLiteral("board \"2\""))), QStringLiteral("other"));
    EXPECT_FALSE(file.load(QStringLiteral("robot-3")));
}

TEST(AgentConversationStore, DamagedFilesAreKeptAsideNotLost)
{
    ConversationFile file;
    // The text stops in the middle of an array, like a write that was cut short. Loading gives
    // nothing, but the damaged bytes have to remain under another name.
    Files::write(file.path, "{\"robot-1\": {\"conversations\": [");
    EXPECT_FALSE(file.load(QStringLiteral("robot-1")));
    ASSERT_EQ(Files::setAside(file.path).size(), 1);

    Files::write(file.path, "not json at all");
    // Here a save, not a load, is the first to meet the damage. The new file holds only robot-2,
    // and the count of two shows that the second damaged copy did not replace the first.
    file.save(QStringLiteral("robot-2"), snapshotMarked(QStringLiteral("fresh")));
    EXPECT_EQ(Files::readJson(file.path).size(), 1u);
    EXPECT_EQ(Files::setAside(file.path).size(), 2);

    // An entry that is not a snapshot, and a file that is not an object, read as none.
    Files::write(file.path, R"({"robot-1": 5, "robot-2": {"conversations": [{"title": "no id"}]}})");
    // This file is valid JSON, so only the entries are at fault: one is a number, the other has a
    // conversation without an id.
    EXPECT_FALSE(file.load(QStringLiteral("robot-1")));
    EXPECT_FALSE(file.load(QStringLiteral("robot-2")));
    Files::write(file.path, "[1, 2]");
    EXPECT_FALSE(file.load(QStringLiteral("robot-1")));
}

TEST(AgentConversationStore, LoneTemporaryFileIsRecoveredAndLegacyFormRead)
{
    ConversationFile file;
    // The older form has its messages directly in the entry and no conversations list, so the
    // loaded snapshot has messages but no active conversation id.
    const Json legacy = Json::parse(R"({"robot-1": {"messages": [{"id":"m","role":"user","content":"旧消息","createdAt":"2023-03-04T05:06:07.000"}],
                                        "history": [], "todos": []}})");
    // Only the .tmp name exists, as when a writer stops before its rename. The load has to move
    // the file to its real name, which the last two checks confirm.
    Files::write(file.path + QStringLiteral(".tmp"), QByteArray::fromStdString(legacy.dump()));
    const auto loaded = file.load(QStringLiteral("robot-1"));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->activeConversationId.isEmpty());
    ASSERT_EQ(loaded->messages.size(), 1);
    EXPECT_EQ(loaded->messages[0].content, QStringLiteral("旧消息"));
    EXPECT_TRUE(QFileInfo::exists(file.path));
    EXPECT_FALSE(QFileInfo::exists(file.path + QStringLiteral(".tmp")));
}

TEST(AgentConversationStore, TwoSessionsSavingAtOnceKeepBothKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvexdeck-agent-conversations.json"));
    // Two store objects on one path stand for two sessions. Each knows only its own key, so a save
    // that rewrote the file from its own view would drop the other's.
    FileAgentConversationStore robot(path);
    FileAgentConversationStore board(path);
    std::vector<std::shared_ptr<TaskOutcome>> outcomes;
    // startTask does not wait for the saves, so the 40 of them, 20 for each store, overlap.
    for (int round = 1; round <= 20; ++round) {
        outcomes.push_back(startTask(robot.save(QStringLiteral("robot"), snapshotMarked(QStringLiteral("robot-%1").arg(round), 50))));
        outcomes.push_back(startTask(board.save(QStringLiteral("board"), snapshotMarked(QStringLiteral("board-%1").arg(round), 50))));
    }
    ASSERT_TRUE(spinUntil([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o->finished; }); }));
    for (const auto &outcome : outcomes)
        EXPECT_FALSE(outcome->failed) << outcome->message.toStdString();

    FileAgentConversationStore reader(path);
    EXPECT_EQ(markOf(awaitTask(reader.load(QStringLiteral("robot")))), QStringLiteral("robot-20"));
    EXPECT_EQ(markOf(awaitTask(reader.load(QStringLiteral("board")))), QStringLiteral("board-20"));
    // The file another process sees holds both, complete.
    const Json json = Files::readJson(path);
    // Comparing the full JSON covers all 50 messages, where the mark alone would only show the
    // title.
    EXPECT_EQ(json["robot"], snapshotMarked(QStringLiteral("robot-20"), 50).toJson());
    EXPECT_EQ(json["board"], snapshotMarked(QStringLiteral("board-20"), 50).toJson());
}

TEST(AgentConversationStore, ALoadSeesTheSavesStartedBeforeItOnly)
{
    ConversationFile file;
    file.save(QStringLiteral("k"), snapshotMarked(QStringLiteral("v0")));
    auto first = startTask(file.store.save(QStringLiteral("k"), snapshotMarked(QStringLiteral("v1"))));
    auto second = startTask(file.store.save(QStringLiteral("k"), snapshotMarked(QStringLiteral("v2"))));
    std::optional<Snapshot> seen;
    // The lambda is a coroutine that captures by reference and reaches its captures through the
    // closure object. It therefore has to stay a named local until the task has finished; calling
    // a temporary lambda would leave the captures dangling after the first suspension.
    auto loading = [&]() -> QCoro::Task<> {
        auto load = file.store.load(QStringLiteral("k"));
        seen = co_await load;
    };
    // The order of these calls is what is tested: v1 and v2 are started before the load, v3 after
    // it, and none of them is awaited in between.
    auto loaded = startTask(loading());
    auto third = startTask(file.store.save(QStringLiteral("k"), snapshotMarked(QStringLiteral("v3"))));
    ASSERT_TRUE(spinUntil([&] { return first->finished && second->finished && loaded->finished && third->finished; }));
    EXPECT_FALSE(first->failed || second->failed || third->failed);
    EXPECT_EQ(markOf(seen), QStringLiteral("v2")); // not v3, which was saved after the load began
    EXPECT_EQ(markOf(file.load(QStringLiteral("k"))), QStringLiteral("v3"));
}

TEST(AgentConversationStore, SavesWaitingForTheirTurnGoOutInOneWriteWithTheLatestSnapshot)
{
    ConversationFile file;
    // Has to be in place before the first save starts, or that write would go uncounted.
    Files::CountingChmod chmod; // one call per file written
    std::vector<std::shared_ptr<TaskOutcome>> outcomes;
    for (int step = 1; step <= 30; ++step)
        outcomes.push_back(startTask(file.store.save(QStringLiteral("k"), snapshotMarked(QStringLiteral("step-%1").arg(step)))));
    ASSERT_TRUE(spinUntil([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o->finished; }); }));
    for (const auto &outcome : outcomes)
        EXPECT_FALSE(outcome->failed) << outcome->message.toStdString();
    // The first save is being written while the others wait: those go out together.
    EXPECT_GE(chmod.calls(), 1);
    // Thirty saves may cost two writes at most: step-1 alone, then steps 2 to 30 together,
    // carrying only step-30. A write for each save would count 30.
    EXPECT_LE(chmod.calls(), 2);
    EXPECT_EQ(Files::readJson(file.path)["k"], snapshotMarked(QStringLiteral("step-30")).toJson());
}

TEST(AgentConversationStore, FileChangedByAnotherProgramIsReadAgain)
{
    ConversationFile file;
    file.save(QStringLiteral("mine"), snapshotMarked(QStringLiteral("a")));
    EXPECT_EQ(markOf(file.load(QStringLiteral("mine"))), QStringLiteral("a"));
    // Another writer adds a key (a new file under the same name).
    Json json = Files::readJson(file.path);
    json["theirs"] = snapshotMarked(QStringLiteral("t")).toJson();
    ASSERT_TRUE(AtomicJsonFile::save(file.path, json));
    // Saving before loading the foreign key is deliberate: a save built on what the store
    // remembered from its last read would erase "theirs" here.
    file.save(QStringLiteral("mine"), snapshotMarked(QStringLiteral("b")));
    EXPECT_EQ(markOf(file.load(QStringLiteral("theirs"))), QStringLiteral("t"));
    EXPECT_EQ(markOf(file.load(QStringLiteral("mine"))), QStringLiteral("b"));
}

TEST(AgentConversationStore, AFailedWriteIsReportedAndTheNextOneRuns)
{
    ConversationFile file;
    file.save(QStringLiteral("k"), snapshotMarked(QStringLiteral("before")));
    Files::FailingChmodOnce failingChmod;
    // Started through startTask so that the failure is recorded in the outcome instead of being
    // thrown into the test. The helper fails a single chmod, so the save after it goes through
    // while the helper is still in scope.
    auto failing = startTask(file.store.save(QStringLiteral("k"), snapshotMarked(QStringLiteral("one"))));
    ASSERT_TRUE(spinUntil([&] { return failing->finished; }));
    EXPECT_TRUE(failing->failed);
    EXPECT_EQ(failing->message, QStringLiteral("chmod: 无法更改权限"));
    file.save(QStringLiteral("k"), snapshotMarked(QStringLiteral("two")));
    EXPECT_EQ(markOf(file.load(QStringLiteral("k"))), QStringLiteral("two"));
    EXPECT_EQ(Files::mode(file.path), 0600);
}

TEST(JsonObjectMembers, SplitsLikeTheParserReadsIt)
{
    // The parser is the reference for each text. In the second, the string "}]" must not close the
    // nested array, and the key d\"e has to come back unescaped as d"e. In the third, "dup"
    // appears twice: two members remain, with the later value {"second":2} in the first position.
    const char *texts[] = {
        R"({})",
        R"(  { "a" : 1 , "b":[1,{"c":"}]"}], "d\"e" : "x\\\"y}" , "f":{"g":[[],{}]},"h":null,"i":-1.5e3,"j":true } )",
        R"({"dup":1,"other":"o","dup":{"second":2}})",
        R"({"\u00e9t\u00e9":"été","back\\slash":"\\"})",
    };
    for (const char *text : texts) {
        const auto members = splitJsonObjectMembers(text);
        ASSERT_TRUE(members) << text;
        const Json parsed = Json::parse(text);
        // Stops the test on a mismatch, since the loop below indexes members by the parser's
        // count.
        ASSERT_EQ(members->size(), parsed.size()) << text;
        std::size_t index = 0;
        for (const auto &[key, value] : parsed.items()) {
            EXPECT_EQ((*members)[index].key, key) << text;
            // The splitter hands back each value as text, so it is parsed before comparing and
            // spacing does not matter.
            EXPECT_EQ(Json::parse((*members)[index].value), value) << text;
            ++index;
        }
    }
    // Unclosed objects, trailing text and a missing colon give no result at all, rather than the
    // members found up to that point.
    for (const char *notObject : {"[1]", "\"s\"", "", "{\"a\":1", "{\"a\":1} x", "{\"a\" 1}"})
        EXPECT_FALSE(splitJsonObjectMembers(notObject)) << notObject;
}

} // namespace
