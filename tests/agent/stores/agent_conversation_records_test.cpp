// Stored conversations and snapshots: current and legacy forms, derived times and
// titles, and the title and preview rules.
#include "agent/stores/agent_conversation_snapshot.h"
#include "agent/stores/agent_conversation_text.h"
#include "agent/records/agent_text.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Builds conversations and snapshots with fixed times, writes them to JSON, reads them back and
// compares whole records, so a field lost on the way shows up. Other tests hand the readers
// incomplete or legacy JSON, to pin which values are derived, which entries are skipped and when
// nothing is returned at all. The last two check the title and preview rules directly on message
// lists. The small builders at the top supply the data; this one dereferences the parsed time
// unchecked, so createdAt must be valid ISO 8601 text.
AgentChatMessage chat(const QString &id, AgentMessageRole role, const QString &content, const char *createdAt)
{
    AgentChatMessage message;
    message.id = id;
    message.role = role;
    message.content = content;
    message.createdAt = *AgentDateTime::parseIso8601(QString::fromLatin1(createdAt));
    return message;
}

// Id and name share one text, since the tests look only at the name, which can stand in for
// missing message text in titles and previews.
AgentAttachment attachmentNamed(const QString &name)
{
    AgentAttachment attachment;
    attachment.id = name;
    attachment.name = name;
    attachment.mimeType = QStringLiteral("text/plain");
    return attachment;
}

// Created and updated times differ and carry microseconds, so a swap or a loss of precision breaks
// the comparisons. Message ids are derived from the conversation id ("a" gives "a-1"), which keeps
// two conversations in one snapshot distinct.
AgentStoredConversation conversation(const QString &id)
{
    AgentStoredConversation result;
    result.id = id;
    result.title = QStringLiteral("对话 ") + id;
    result.createdAt = *AgentDateTime::parseIso8601(QStringLiteral("2024-05-06T07:08:09.123456"));
    result.updatedAt = *AgentDateTime::parseIso8601(QStringLiteral("2024-05-07T07:08:09.654321"));
    result.messages = {chat(id + QStringLiteral("-1"), AgentMessageRole::user, QStringLiteral("你好"), "2024-05-06T07:08:09.123456")};
    AgentModelMessage history;
    history.role = QStringLiteral("user");
    history.content = QStringLiteral("你好");
    result.history = {history};
    result.todos = {AgentTodoItem{QStringLiteral("检查日志"), AgentTodoStatus::pending}};
    return result;
}

TEST(AgentStoredConversationForms, CurrentFormRoundTrip)
{
    AgentStoredConversation stored = conversation(QStringLiteral("conversation-1"));
    stored.workingDirectory = QStringLiteral("~/projects");
    // Setting a title through copyWith also marks it as customised; that is why titleCustomized
    // appears among the keys below but not for the plain conversation further down.
    stored = stored.copyWith(QStringLiteral("定好的标题"));
    const Json json = stored.toJson();
    std::string keys;
    // Joins the keys in written order, so one comparison checks both the set and the sequence. The
    // two optional keys come last.
    for (const auto &[key, value] : json.items())
        keys += key + ",";
    EXPECT_EQ(keys, "id,title,createdAt,updatedAt,messages,history,todos,workingDirectory,titleCustomized,");
    EXPECT_TRUE(json["createdAt"].get<std::string>().ends_with("Z"));
    // The stored text is in UTC while the original is local time, so the two are compared as
    // instants and not as text.
    EXPECT_EQ(AgentDateTime::parseIso8601(QString::fromStdString(json["createdAt"]))->microsecondsSinceEpoch(),
              stored.createdAt.microsecondsSinceEpoch());
    // Chat message times keep their zone-less local form.
    EXPECT_EQ(json["messages"][0]["createdAt"], "2024-05-06T07:08:09.123456");

    const auto read = AgentStoredConversation::fromJson(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, stored);
    // The time was written with a "Z", yet the reader turns it back into local time.
    EXPECT_FALSE(read->createdAt.isUtc());

    AgentStoredConversation plain = conversation(QStringLiteral("c2"));
    const Json plainJson = plain.toJson();
    EXPECT_FALSE(plainJson.contains("workingDirectory"));
    EXPECT_FALSE(plainJson.contains("titleCustomized"));
}

TEST(AgentStoredConversationReader, DerivedValues)
{
    // Three candidates for a derived title: an assistant message, a user message of spaces only,
    // and a user message with text. The middle one gets an attachment below.
    const Json messages = Json::array({chat("m1", AgentMessageRole::assistant, "先说", "2024-01-01T10:00:00").toJson(),
                                       chat("m2", AgentMessageRole::user, "   ", "2024-01-01T10:01:00").toJson(),
                                       chat("m3", AgentMessageRole::user, "第二条", "2024-01-01T10:02:00").toJson()});
    Json withAttachment = messages;
    withAttachment[1]["attachments"] = Json::array({attachmentNamed("报告.pdf").toJson()});
    withAttachment[1]["attachments"][0]["kind"] = "text";

    // The blank title is replaced by one derived from the messages. The assistant message is
    // passed over, and m2 has no text but does have an attachment, so its file name wins over the
    // text of m3. With no times stored, created comes from the first message (10:00) and updated
    // from the last (10:02). The id is trimmed.
    const auto read = AgentStoredConversation::fromJson(Json{{"id", " c "}, {"title", "  "}, {"messages", withAttachment}});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, QStringLiteral("c"));
    EXPECT_EQ(read->title, QStringLiteral("报告.pdf"));
    EXPECT_EQ(read->createdAt, read->messages.front().createdAt);
    EXPECT_EQ(read->updatedAt, read->messages.back().createdAt);

    // Taken before the read, because an unreadable time with no messages to derive from falls back
    // to the current time. The updated time then equals the created one exactly.
    const AgentDateTime before = AgentDateTime::now();
    const auto empty = AgentStoredConversation::fromJson(Json{{"id", "e"}, {"createdAt", "not a time"}});
    ASSERT_TRUE(empty);
    EXPECT_GE(empty->createdAt, before);
    EXPECT_EQ(empty->updatedAt, empty->createdAt);
    EXPECT_EQ(empty->title, QStringLiteral("新对话"));

    Json todos = Json::array();
    for (int i = 0; i < 60; ++i)
        todos.push_back(Json{{"content", "t" + std::to_string(i)}});
    todos[3] = Json{{"content", " "}}; // skipped one by one
    const auto many = AgentStoredConversation::fromJson(Json{{"id", "t"}, {"todos", todos}, {"titleCustomized", "true"}});
    ASSERT_EQ(many->todos.size(), 50);
    EXPECT_EQ(many->todos.back().content, QStringLiteral("t50"));
    // Only a real JSON boolean sets the flag; the text "true" does not.
    EXPECT_FALSE(many->titleCustomized);

    // The id is the one value that cannot be derived, so a blank or missing one yields no
    // conversation.
    EXPECT_FALSE(AgentStoredConversation::fromJson(Json{{"id", "  "}}));
    EXPECT_FALSE(AgentStoredConversation::fromJson(Json{{"title", "x"}}));
}

TEST(AgentConversationSnapshotForms, CurrentFormAndActiveConversation)
{
    AgentConversationSnapshot snapshot;
    snapshot.conversations = {conversation(QStringLiteral("a")), conversation(QStringLiteral("b"))};
    snapshot.conversations[1].todos.clear();
    snapshot.activeConversationId = QStringLiteral("b");
    snapshot.messages = snapshot.conversations[1].messages;
    snapshot.history = snapshot.conversations[1].history;
    const Json json = snapshot.toJson();
    EXPECT_EQ(json["schemaVersion"], 2);
    EXPECT_EQ(json.begin().key(), "schemaVersion");
    EXPECT_EQ(AgentConversationSnapshot::fromJson(json), snapshot);

    // An active id that matches no conversation falls back to the first one, here "a".
    Json unknownActive = json;
    unknownActive["activeConversationId"] = "gone";
    EXPECT_EQ(AgentConversationSnapshot::fromJson(unknownActive)->activeConversationId, QStringLiteral("a"));

    // Without ids neither conversation can be read, and a snapshot of this form with none left
    // reads as nothing, not as an empty one.
    Json noIds = json;
    for (auto &entry : noIds["conversations"])
        entry.erase("id");
    EXPECT_FALSE(AgentConversationSnapshot::fromJson(noIds));
    EXPECT_FALSE(AgentConversationSnapshot::fromJson(Json::array()));
}

TEST(AgentConversationSnapshotForms, LegacyForm)
{
    const Json legacy = Json::parse(R"({"messages":[{"id":"m1","role":"user","content":"旧","createdAt":"2023-01-01T00:00:00.000"},
        {"id":"","role":"user","createdAt":"2023-01-01T00:00:00"}],
        "history":[{"role":"user","content":"旧"},{"content":"no role"}],"todos":[]})");
    const auto read = AgentConversationSnapshot::fromJson(legacy);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->messages.size(), 1);
    EXPECT_EQ(read->history.size(), 1);
    // Reading does not convert the legacy data into a conversation; both fields stay empty.
    EXPECT_TRUE(read->activeConversationId.isEmpty());
    EXPECT_TRUE(read->conversations.isEmpty());
    // Written back in the same legacy form.
    EXPECT_EQ(AgentConversationSnapshot::fromJson(read->toJson()), read);
    // The first key tells the forms apart: the current one begins with schemaVersion.
    EXPECT_EQ(read->toJson().begin().key(), "messages");

    const auto todosOnly = AgentConversationSnapshot::fromJson(Json::parse(R"({"todos":[{"content":"a"}]})"));
    ASSERT_TRUE(todosOnly);
    EXPECT_TRUE(todosOnly->messages.isEmpty());
    EXPECT_FALSE(AgentConversationSnapshot::fromJson(Json::parse(R"({"messages":[],"history":[],"todos":[]})")));
    EXPECT_FALSE(AgentConversationSnapshot::fromJson(Json::parse(R"({"messages":"x"})")));
}

TEST(AgentConversationText, TitleRule)
{
    // This character takes one UTF-16 unit, so the QString lengths here equal the character
    // counts.
    const QString forty = QString(40, QChar(0x6C49)); // 汉
    const QString thirtySix = QString(36, QChar(0x6C49));
    const auto user = [](const QString &content) {
        return chat(QStringLiteral("u"), AgentMessageRole::user, content, "2024-01-01T00:00:00");
    };
    AgentChatMessage blankWithAttachment = user(QStringLiteral("   "));
    blankWithAttachment.attachments = {attachmentNamed(QStringLiteral("设计图.png"))};
    struct Case {
        QList<AgentChatMessage> messages;
        QString title;
    };
    // A title holds at most 36 characters including the ellipsis: 40 become 35 plus "…", while
    // exactly 36 stay whole. Runs of white space shrink to one space. The first user message with
    // text or an attachment decides, so the attachment name beats the later text, and a blank
    // message without attachments is skipped. With no such message the fixed title is used.
    const Case cases[] = {
        {{user(forty)}, QString(35, QChar(0x6C49)) + QStringLiteral("…")},
        {{user(thirtySix)}, thirtySix},
        {{user(QStringLiteral("  打开\n\t串口   看看 "))}, QStringLiteral("打开 串口 看看")},
        {{blankWithAttachment, user(QStringLiteral("later"))}, QStringLiteral("设计图.png")},
        {{user(QStringLiteral("   ")), user(QStringLiteral("第二条"))}, QStringLiteral("第二条")},
        {{chat(QStringLiteral("a"), AgentMessageRole::assistant, QStringLiteral("答"), "2024-01-01T00:00:00")}, QStringLiteral("新对话")},
        {{}, QStringLiteral("新对话")},
    };
    for (const Case &test : cases)
        EXPECT_EQ(AgentConversationText::title(test.messages), test.title);
    // A cut never splits a character outside the basic plane.
    EXPECT_EQ(AgentText::truncate(QString::fromUtf8("😀😀😀"), 2), QString::fromUtf8("😀…"));
}

TEST(AgentConversationText, PreviewRule)
{
    AgentChatMessage tool = chat(QStringLiteral("t"), AgentMessageRole::tool, QStringLiteral("  total 0\n  drwx "), "2024-01-01T00:00:02");
    AgentChatMessage attachmentOnly = chat(QStringLiteral("u"), AgentMessageRole::user, QString(), "2024-01-01T00:00:03");
    attachmentOnly.attachments = {attachmentNamed(QString(80, u'x'))};
    const AgentChatMessage empty = chat(QStringLiteral("e"), AgentMessageRole::assistant, QStringLiteral(" "), "2024-01-01T00:00:04");

    // Tool output counts for the preview as well, with its line break and indents reduced to
    // single spaces.
    EXPECT_EQ(AgentConversationText::preview({tool}), QStringLiteral("total 0 drwx"));
    // The last message with something to show is used: the blank one at the end is skipped, and
    // the attachment beats the older tool output. Its 80-character name is not shortened, unlike
    // message text.
    EXPECT_EQ(AgentConversationText::preview({tool, attachmentOnly, empty}), QStringLiteral("附件：") + QString(80, u'x'));
    // Text is limited to 72 characters with the ellipsis, so 100 become 71 plus "…".
    EXPECT_EQ(AgentConversationText::preview({chat(QStringLiteral("l"), AgentMessageRole::assistant, QString(100, u'a'), "2024-01-01T00:00:00")}),
              QString(71, u'a') + QStringLiteral("…"));
    EXPECT_EQ(AgentConversationText::preview({}), QStringLiteral("还没有消息"));
}

} // namespace
