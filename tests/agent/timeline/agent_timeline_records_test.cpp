// Timeline records: chat messages, to-dos, questions, background-task order, and the
// microsecond times they carry.
#include "agent/timeline/agent_background_task.h"
#include "agent/timeline/agent_chat_message.h"
#include "agent/timeline/agent_question.h"
#include "agent/timeline/agent_todo_item.h"

#include "agent/agent_test_support.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using AgentTestRecords::keysOf;

// A text without an offset is a local time and is written back without one. A Z makes it UTC, and
// the two kinds must not be confused, since the epoch value depends on them.
TEST(AgentDateTime, Iso8601KeepsMicrosecondsAndKind)
{
    const auto local = AgentDateTime::parseIso8601(QStringLiteral("2024-05-06T07:08:09.123456"));
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->isUtc());
    EXPECT_EQ(local->toIso8601(), QStringLiteral("2024-05-06T07:08:09.123456"));

    const auto utc = AgentDateTime::parseIso8601(QStringLiteral("2024-05-06T07:08:09.5Z"));
    ASSERT_TRUE(utc);
    EXPECT_TRUE(utc->isUtc());
    // Fractions are padded to six digits when written, so .5 becomes .500000.
    EXPECT_EQ(utc->toIso8601(), QStringLiteral("2024-05-06T07:08:09.500000Z"));
    EXPECT_EQ(utc->microsecondsSinceEpoch(), 1714979289500000);

    // The first three texts name one instant: 09:08:09 less two hours and 02:08:09 plus five hours
    // are both 07:08:09 UTC, and the third is the form without separators. The last lies one
    // microsecond before the epoch, so its value must be -1; adding the fraction with the wrong
    // sign or dropping it would give another number.
    const std::pair<const char *, qint64> offsets[] = {
        {"2024-05-06T09:08:09+02:00", 1714979289000000},
        {"2024-05-06 02:08:09-0500", 1714979289000000},
        {"20240506T070809Z", 1714979289000000},
        {"2024-05-06T07:08:09.1234567Z", 1714979289123456}, // digits past the sixth are dropped
        {"1969-12-31T23:59:59.999999Z", -1},
    };
    for (const auto &[text, micros] : offsets) {
        const auto parsed = AgentDateTime::parseIso8601(QString::fromLatin1(text));
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->microsecondsSinceEpoch(), micros) << text;
        // Compares two optionals, so a written form that could not be read again would fail here
        // too.
        EXPECT_EQ(AgentDateTime::parseIso8601(parsed->toIso8601()), parsed) << text;
    }
    // Impossible dates and hours are refused, not carried over: February 30 does not become March
    // 1. A sign without an offset behind it is refused as well.
    for (const char *bad : {"", "yesterday", "2024-02-30T00:00:00", "2024-05-06T25:00:00", "2024-05-06T07:08:09+"})
        EXPECT_FALSE(AgentDateTime::parseIso8601(QString::fromLatin1(bad))) << bad;

    const AgentDateTime now = AgentDateTime::now();
    EXPECT_EQ(AgentDateTime::parseIso8601(now.toIso8601()), now);
    // Going to UTC, through text and back to local time must not lose a microsecond.
    EXPECT_EQ(AgentDateTime::parseIso8601(now.toUtc().toIso8601())->toLocal(), now);
}

// Sets all twelve fields that the stored form below lists, so the round trip and the key order
// cover each of them. A field added to the stored form should be set here too, or its reading and
// writing go untested.
AgentChatMessage toolStep()
{
    AgentChatMessage message;
    message.id = QStringLiteral("1714979289123456-3");
    message.role = AgentMessageRole::tool;
    message.content = QStringLiteral("ok");
    // The optional is dereferenced without a check, which works because the literal is a valid
    // time.
    message.createdAt = *AgentDateTime::parseIso8601(QStringLiteral("2024-05-06T07:08:09.123456"));
    message.toolName = QStringLiteral("Bash");
    message.toolStatus = AgentToolStatus::awaitingApproval;
    message.toolArguments = Json{{"command", "ls"}};
    message.toolCallId = QStringLiteral("call-9");
    AgentAttachment attachment;
    attachment.id = QStringLiteral("a");
    attachment.name = QStringLiteral("log.txt");
    attachment.mimeType = QStringLiteral("text/plain");
    attachment.text = QStringLiteral("x");
    message.attachments = {attachment};
    message.isError = true;
    message.planMode = true;
    message.queuedMidRun = true;
    return message;
}

TEST(AgentChatMessageForms, StoredFormRoundTrip)
{
    const AgentChatMessage full = toolStep();
    const Json json = full.toJson();
    // The order of the keys is part of what is checked, not only their presence.
    EXPECT_EQ(keysOf(json), "id,role,content,createdAt,toolName,toolStatus,toolArguments,toolCallId,attachments,isError,"
                            "planMode,queuedMidRun");
    EXPECT_EQ(json["createdAt"], "2024-05-06T07:08:09.123456");
    EXPECT_EQ(json["toolStatus"], "awaitingApproval");
    EXPECT_EQ(AgentChatMessage::fromJson(json), full);

    AgentChatMessage plain;
    plain.id = QStringLiteral("m1");
    plain.role = AgentMessageRole::user;
    plain.createdAt = *AgentDateTime::parseIso8601(QStringLiteral("2024-05-06T07:08:09Z"));
    // Unset optional fields and false flags such as planMode are left out, while an empty content,
    // empty toolArguments and a false isError are still written.
    EXPECT_EQ(plain.toJson().dump(), R"({"id":"m1","role":"user","content":"","createdAt":"2024-05-06T07:08:09.000000Z",)"
                                     R"("toolArguments":{},"isError":false})");
    EXPECT_EQ(AgentChatMessage::fromJson(plain.toJson()), plain);

    // copyWith changes only the fields named in the braces. The error flag therefore stays true
    // even though the status moves to completed, and a caller who wants it cleared has to say so.
    const AgentChatMessage finished = full.copyWith({.content = QStringLiteral("done"), .toolStatus = AgentToolStatus::completed});
    EXPECT_EQ(finished.content, QStringLiteral("done"));
    EXPECT_EQ(finished.toolStatus, AgentToolStatus::completed);
    EXPECT_TRUE(finished.isError);
    EXPECT_EQ(finished.toolCallId, full.toolCallId);
}

TEST(AgentChatMessageReader, Tolerance)
{
    // The base message is complete and valid, so each result below comes from the one key that was
    // changed or removed.
    const Json base = toolStep().toJson();
    const auto changed = [&](const char *key, const Json &value) {
        Json copy = base;
        copy[key] = value;
        return AgentChatMessage::fromJson(copy);
    };
    const auto without = [&](const char *key) {
        Json copy = base;
        copy.erase(key);
        return AgentChatMessage::fromJson(copy);
    };
    // The identity and the time are required: without a usable id or createdAt there is no message
    // at all. The other fields tried below fall back to a default instead.
    EXPECT_FALSE(without("createdAt"));
    EXPECT_FALSE(changed("createdAt", "last tuesday"));
    EXPECT_FALSE(changed("id", ""));
    EXPECT_FALSE(AgentChatMessage::fromJson(Json::array()));
    // A number is accepted as an id and turned into its text.
    EXPECT_EQ(changed("id", 42)->id, QStringLiteral("42"));
    // Role names are matched exactly, so "Assistant" with a capital letter is unknown and falls
    // back to system, just like a missing role.
    EXPECT_EQ(changed("role", "Assistant")->role, AgentMessageRole::system);
    EXPECT_EQ(without("role")->role, AgentMessageRole::system);
    EXPECT_EQ(changed("role", "reasoning")->role, AgentMessageRole::reasoning);
    EXPECT_EQ(changed("toolStatus", "done")->toolStatus, std::nullopt);
    // Only a real JSON boolean counts: the string "true" and the number 1 both read as false. The
    // base message has both flags set, so false can only come from the reader.
    EXPECT_FALSE(changed("isError", "true")->isError);
    EXPECT_FALSE(changed("planMode", 1)->planMode);
    // The string "[]" is not parsed further; a value that is not an object gives empty arguments.
    EXPECT_EQ(changed("toolArguments", "[]")->toolArguments, Json::object());
    EXPECT_EQ(without("toolName")->toolName, std::nullopt);
    EXPECT_TRUE(changed("createdAt", "2024-05-06T07:08:09Z")->createdAt.isUtc());
}

TEST(AgentTodoItems, StatusSpellings)
{
    // A missing status on the right means the item is refused. Spellings are matched after
    // trimming and without regard to case, so " DONE " is completed, while an unknown or absent
    // status becomes pending. Content that is blank or absent refuses the item even when its
    // status is valid.
    const std::pair<Json, std::optional<AgentTodoStatus>> cases[] = {
        {Json{{"content", "a"}, {"status", " DONE "}}, AgentTodoStatus::completed},
        {Json{{"content", "a"}, {"status", "complete"}}, AgentTodoStatus::completed},
        {Json{{"content", "a"}, {"status", "in-progress"}}, AgentTodoStatus::inProgress},
        {Json{{"content", "a"}, {"status", "Active"}}, AgentTodoStatus::inProgress},
        {Json{{"content", "a"}, {"status", "blocked"}}, AgentTodoStatus::pending},
        {Json{{"content", "a"}}, AgentTodoStatus::pending},
        {Json{{"content", "   "}, {"status", "done"}}, std::nullopt},
        {Json{{"status", "done"}}, std::nullopt},
    };
    for (const auto &[json, status] : cases) {
        const auto item = AgentTodoItem::fromJson(json);
        // Folds a refused item and a read status into one optional, so a single comparison covers
        // both kinds of case.
        EXPECT_EQ(item ? std::optional(item->status) : std::nullopt, status) << json.dump();
    }
    const AgentTodoItem item{QStringLiteral("写测试"), AgentTodoStatus::inProgress};
    // Written with an underscore, although the reader also takes the hyphenated spelling above.
    EXPECT_EQ(item.toJson().dump(), R"({"content":"写测试","status":"in_progress"})");
    EXPECT_EQ(AgentTodoItem::fromJson(item.toJson()), item);
}

TEST(AgentQuestions, ReadingRules)
{
    const Json full = Json::parse(R"({"id":"q-a","header":"部署目标选择确认一下再说吧好的呢了","question":" 部署到哪里？ ",
        "options":["A",{"label":"B","description":"二号"},{"title":"C","detail":"三号"},{"label":" "},"E","F"],
        "multiSelect":true})");
    // The second argument is the question's position counted from zero. It matters only when the
    // id or the header has to be made up, as in the next question.
    const auto question = AgentQuestion::fromJson(full, 0);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->id, QStringLiteral("q-a"));
    // The header is cut to its first twelve characters; the stored one has seventeen.
    EXPECT_EQ(question->header, QStringLiteral("部署目标选择确认一下再说"));
    EXPECT_EQ(question->question, QStringLiteral("部署到哪里？"));
    // Only the first four entries are read; the blank one among them is skipped.
    ASSERT_EQ(question->options.size(), 3);
    // A plain string becomes a label with an empty description. In objects, title and detail are
    // read in place of label and description, which is how the third option gets its text.
    EXPECT_EQ(question->options[0], (AgentQuestionOption{QStringLiteral("A"), QString()}));
    EXPECT_EQ(question->options[1], (AgentQuestionOption{QStringLiteral("B"), QStringLiteral("二号")}));
    EXPECT_EQ(question->options[2], (AgentQuestionOption{QStringLiteral("C"), QStringLiteral("三号")}));
    EXPECT_TRUE(question->multiSelect);

    const auto alternate = AgentQuestion::fromJson(
        Json::parse(R"({"title":"Q","options":[{"title":"x","detail":"d"},"y"],"multi_select":true})"), 2);
    ASSERT_TRUE(alternate);
    EXPECT_EQ(alternate->question, QStringLiteral("Q"));
    // Position 2 gives number 3, since the made-up id and header count from one.
    EXPECT_EQ(alternate->id, QStringLiteral("question-3"));
    EXPECT_EQ(alternate->header, QStringLiteral("问题 3"));
    EXPECT_TRUE(alternate->multiSelect);

    // A question needs at least two usable options. The blank one is dropped, which leaves a
    // single choice and refuses the question. The next line shows that a string is not split at
    // its commas into options.
    EXPECT_FALSE(AgentQuestion::fromJson(Json::parse(R"({"question":"Q","options":["only",""]})"), 0));
    EXPECT_FALSE(AgentQuestion::fromJson(Json::parse(R"({"question":"Q","options":"a,b"})"), 0));
    EXPECT_FALSE(AgentQuestion::fromJson(Json::parse(R"({"question":"  ","options":["a","b"]})"), 0));
    EXPECT_EQ(AgentQuestion::fromJson(Json::parse(R"({"question":"Q","header":"短","options":["a","b"]})"), 0)->header,
              QStringLiteral("短"));

    // The pairs keep the order they were given in, with a blank line between them and no line
    // break after the last.
    EXPECT_EQ(AgentQuestionAnswer::toolOutput({{QStringLiteral("Q1"), QStringLiteral("A1")}, {QStringLiteral("Q2"), QStringLiteral("A2")}}),
              QStringLiteral("用户已通过选项卡片作出选择：\n\n问题：Q1\n回答：A1\n\n问题：Q2\n回答：A2"));
}

TEST(AgentBackgroundTasks, NewestStartFirstUndatedLast)
{
    // Without seconds the start time stays unset, which is what makes a task undated.
    const auto task = [](const char *id, std::optional<qint64> seconds) {
        AgentBackgroundTask result;
        result.id = QString::fromLatin1(id);
        if (seconds)
            result.startedAt = AgentDateTime::fromMicrosecondsSinceEpoch(*seconds * 1000000);
        return result;
    };
    // The input is neither sorted nor reversed: by start the dated tasks must come out as 300,
    // 200, 100. The two undated ones lie between them and must end up last in the order they were
    // given, so the sort has to be stable.
    const QList<AgentBackgroundTask> sorted =
        sortAgentBackgroundTasks({task("undated-1", {}), task("old", 100), task("undated-2", {}), task("new", 300), task("mid", 200)});
    QStringList ids;
    for (const AgentBackgroundTask &entry : sorted)
        ids.append(entry.id);
    EXPECT_EQ(ids, (QStringList{"new", "mid", "old", "undated-1", "undated-2"}));
}

} // namespace
