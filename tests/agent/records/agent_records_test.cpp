// Model history records: stored, Chat Completions and context forms, and the readers'
// tolerance of damaged entries.
#include "agent/records/agent_model_message.h"
#include "agent/records/agent_provider_context.h"
#include "agent/records/agent_tool_definition.h"
#include "agent/records/agent_tool_result.h"

#include "agent/agent_test_support.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using AgentTestRecords::keysOf;

// Builds sample messages and attachments and checks the JSON they turn into and are read back
// from. One full assistant message passes through the stored, chat and context forms, whose key
// names and treatment of attachments differ. The reader tests then feed hand-written JSON with
// wrong types, blanks, duplicates and too many entries, to fix what is repaired, what is dropped
// and what rejects the whole record. Expected texts are compared through dump(), so key order
// counts as well as content.
AgentAttachment textAttachment(const QString &name, const QString &text)
{
    AgentAttachment attachment;
    attachment.id = QStringLiteral("a-") + name;
    attachment.name = name;
    attachment.mimeType = QStringLiteral("text/plain");
    // Counts UTF-16 code units and not bytes, so 第一行 gives 3.
    attachment.size = text.size();
    attachment.kind = AgentAttachmentKind::text;
    attachment.text = text;
    return attachment;
}

AgentAttachment imageAttachment()
{
    AgentAttachment attachment;
    attachment.id = QStringLiteral("img-1");
    attachment.name = QStringLiteral("photo.png");
    attachment.mimeType = QStringLiteral("image/png");
    // Matches the data below: eight base64 characters with two of padding stand for four bytes.
    attachment.size = 4;
    attachment.kind = AgentAttachmentKind::image;
    attachment.base64Data = "iVBORw==";
    return attachment;
}

// Fills every part that the three forms treat differently: text, a tool call, one attachment of
// each kind, and a provider context entry whose result field must not be stored.
AgentModelMessage fullAssistantMessage()
{
    AgentModelMessage message;
    message.role = QStringLiteral("assistant");
    message.content = QStringLiteral("看看这个");
    message.toolCalls = {AgentToolCall{QStringLiteral("call-1"), QStringLiteral("Read"), Json{{"path", "/tmp/a"}, {"limit", 10}}}};
    message.attachments = {imageAttachment(), textAttachment(QStringLiteral("notes.txt"), QStringLiteral("第一行"))};
    message.providerContext = {Json{{"type", "image_generation_call"}, {"id", "ig_1"}, {"result", "AAAA"}}};
    return message;
}

TEST(AgentModelMessageForms, StoredFormKeepsKeyOrderAndReadsBack)
{
    const AgentModelMessage message = fullAssistantMessage();
    const Json stored = message.toJson();
    EXPECT_EQ(keysOf(stored), "role,content,tool_calls,attachments,providerContext");
    // The stored form follows the chat layout, where arguments are JSON text inside a string;
    // hence the escaped quotes.
    EXPECT_EQ(stored["tool_calls"][0].dump(),
              R"({"id":"call-1","type":"function","function":{"name":"Read","arguments":"{\"path\":\"/tmp/a\",\"limit\":10}"}})");
    // The last key depends on the kind: an image carries base64Data, a text attachment carries
    // text.
    EXPECT_EQ(keysOf(stored["attachments"][0]), "id,name,mimeType,size,kind,base64Data");
    EXPECT_EQ(keysOf(stored["attachments"][1]), "id,name,mimeType,size,kind,text");
    EXPECT_TRUE(stored["attachments"][0]["size"].is_number_integer());
    // Only the image reference survives, reduced to type and id.
    EXPECT_EQ(stored["providerContext"].dump(), R"([{"type":"image_generation_call","id":"ig_1"}])");

    // Storing drops the result field, so what is read back cannot equal the original message. The
    // expected copy gets the same reduction first.
    AgentModelMessage expected = message;
    expected.providerContext = message.sanitizedProviderContext();
    EXPECT_EQ(AgentModelMessage::fromJson(stored), expected);
    // Written again, the text is the same byte for byte.
    EXPECT_EQ(AgentModelMessage::fromJson(stored)->toJson().dump(), stored.dump());

    AgentModelMessage tool;
    tool.role = QStringLiteral("tool");
    tool.content = QString();
    tool.toolCallId = QStringLiteral("call-1");
    tool.name = QStringLiteral("Read");
    // Unset parts leave no key behind, but content is written even when it is empty.
    EXPECT_EQ(tool.toJson().dump(), R"({"role":"tool","content":"","tool_call_id":"call-1","name":"Read"})");
    EXPECT_EQ(AgentModelMessage::fromJson(tool.toJson()), tool);
}

TEST(AgentModelMessageForms, ChatCompletionsAndContextForms)
{
    const AgentModelMessage message = fullAssistantMessage();
    const Json chat = message.toOpenAiChatJson();
    // Attachments have no key of their own here, because they are folded into content, and the
    // provider context is left out.
    EXPECT_EQ(keysOf(chat), "role,content,tool_calls");
    // An image turns content from a plain string into an array of parts: the text with the text
    // attachments first, then the image as a data URL.
    ASSERT_TRUE(chat["content"].is_array());
    EXPECT_EQ(chat["content"][0]["type"], "text");
    EXPECT_EQ(chat["content"][0]["text"],
              "看看这个\n\n<attached_file name=\"notes.txt\" mime_type=\"text/plain\">\n第一行\n</attached_file>");
    EXPECT_EQ(chat["content"][1].dump(), R"({"type":"image_url","image_url":{"url":"data:image/png;base64,iVBORw=="}})");

    AgentModelMessage imageOnly;
    imageOnly.role = QStringLiteral("user");
    // Blank text with an image yields no text part, so the image is the only entry in the array.
    imageOnly.content = QStringLiteral("  ");
    imageOnly.attachments = {imageAttachment()};
    const Json imageChat = imageOnly.toOpenAiChatJson();
    ASSERT_EQ(imageChat["content"].size(), 1u);
    EXPECT_EQ(imageChat["content"][0]["type"], "image_url");

    AgentModelMessage empty;
    empty.role = QStringLiteral("assistant");
    // Without attachments content stays a plain string, and an empty tool call list adds no key.
    EXPECT_EQ(empty.toOpenAiChatJson().dump(), R"({"role":"assistant","content":""})");

    const Json context = message.toContextJson();
    EXPECT_EQ(keysOf(context), "role,content,toolCalls,attachments,providerContext");
    EXPECT_EQ(context["content"], "看看这个"); // raw content, no attachment text
    // Unlike the stored form, a call is flat here and its arguments are a real object, not encoded
    // text.
    EXPECT_EQ(context["toolCalls"][0].dump(), R"({"id":"call-1","name":"Read","arguments":{"path":"/tmp/a","limit":10}})");
    // The image's base64Data is left out of this form, while the text attachment on the next line
    // keeps its text.
    EXPECT_EQ(keysOf(context["attachments"][0]), "id,name,mimeType,size,kind");
    EXPECT_EQ(keysOf(context["attachments"][1]), "id,name,mimeType,size,kind,text");
}

TEST(AgentModelMessageForms, ModelContentJoinsTextAttachments)
{
    AgentModelMessage message;
    message.role = QStringLiteral("user");
    EXPECT_EQ(message.modelContent(), QString());
    message.content = QStringLiteral("hi");
    EXPECT_EQ(message.modelContent(), QStringLiteral("hi"));
    // The image between the content and the files adds nothing to the text. Quotes in a file name
    // are escaped with a backslash so that they do not end the name attribute.
    message.attachments = {imageAttachment(), textAttachment(QStringLiteral("a \"b\".txt"), QStringLiteral("A")),
                           textAttachment(QStringLiteral("c.txt"), QStringLiteral("C"))};
    EXPECT_EQ(message.modelContent(), QStringLiteral("hi\n\n<attached_file name=\"a \\\"b\\\".txt\" mime_type=\"text/plain\">\nA\n"
                                                     "</attached_file>\n\n<attached_file name=\"c.txt\" mime_type=\"text/plain\">\nC\n"
                                                     "</attached_file>"));
    message.content.clear();
    // With no content the text begins at the first block, without the blank line that otherwise
    // separates the two.
    EXPECT_TRUE(message.modelContent().startsWith(QStringLiteral("<attached_file name=\"a")));
}

TEST(AgentModelMessageReader, ToolCallsFromEitherKey)
{
    // Gives both keys with different calls, so the result shows which one was read.
    const Json flat = Json::parse(R"({"role":"assistant","toolCalls":[{"id":"1","name":"Run","arguments":{"x":1}}],
        "tool_calls":[{"id":"2","type":"function","function":{"name":"Other","arguments":"{}"}}]})");
    const auto fromFlat = AgentModelMessage::fromJson(flat);
    ASSERT_TRUE(fromFlat);
    ASSERT_EQ(fromFlat->toolCalls.size(), 1); // "toolCalls" wins
    EXPECT_EQ(fromFlat->toolCalls[0], (AgentToolCall{QStringLiteral("1"), QStringLiteral("Run"), Json{{"x", 1}}}));

    const Json chat = Json::parse(R"({"role":"assistant","tool_calls":[{"id":"1","type":"function","function":{"name":"Run","arguments":"{\"x\":1}"}}]})");
    // The nested form with arguments as text must decode to the same call as the flat form with an
    // object.
    EXPECT_EQ(AgentModelMessage::fromJson(chat)->toolCalls, fromFlat->toolCalls);
}

TEST(AgentModelMessageReader, ArgumentAndCallTolerance)
{
    // entry is one element of toolCalls, calls is how many survive (0 or 1), and arguments is the
    // expected dump, not looked at when the call is dropped.
    struct Case {
        const char *entry;
        int calls;
        const char *arguments;
    };
    // Arguments that do not come out as an object become {} and the call is kept. A call is
    // dropped when its id is empty, its name is missing or the entry is no object. Text is decoded
    // only inside function, so the same kind of string gives {} in the flat form.
    const Case cases[] = {
        {R"({"id":"1","function":{"name":"T","arguments":"[1,2]"}})", 1, "{}"},
        {R"({"id":"1","function":{"name":"T","arguments":"not json"}})", 1, "{}"},
        {R"({"id":"1","function":{"name":"T","arguments":42}})", 1, "{}"},
        {R"({"id":"1","function":{"name":"T","arguments":{"a":true}}})", 1, R"({"a":true})"},
        {R"({"id":"1","name":"T","arguments":"{\"a\":1}"})", 1, "{}"}, // flat form never decodes text
        {R"({"id":"","name":"T"})", 0, ""},
        {R"({"id":"1","function":{"arguments":"{}"}})", 0, ""},
        {R"({"id":7,"name":"T"})", 1, "{}"},
        {R"("just text")", 0, ""},
    };
    for (const Case &test : cases) {
        // Every entry goes under toolCalls, the nested ones too, so that key has to accept both
        // layouts.
        const Json message = Json{{"role", "assistant"}, {"toolCalls", Json::array({Json::parse(test.entry)})}};
        const auto read = AgentModelMessage::fromJson(message);
        // The message itself must be read whatever its call looks like: a damaged call costs only
        // that call.
        ASSERT_TRUE(read) << test.entry;
        ASSERT_EQ(read->toolCalls.size(), test.calls) << test.entry;
        if (test.calls)
            EXPECT_EQ(read->toolCalls[0].arguments.dump(), test.arguments) << test.entry;
    }
    EXPECT_EQ(AgentToolCall::fromJson(Json::parse(R"({"id":7,"name":"T"})"))->id, QStringLiteral("7"));
}

TEST(AgentModelMessageReader, RejectsMessagesWithoutRole)
{
    // A role that is missing, null or blank rejects the message, and so does JSON that is not an
    // object.
    for (const char *text : {R"({"content":"x"})", R"({"role":"   "})", R"({"role":null})", "[]", "3"})
        EXPECT_FALSE(AgentModelMessage::fromJson(Json::parse(text))) << text;
    // Spaces round the role do not reject the message, and a number as content is read as its
    // text.
    EXPECT_EQ(AgentModelMessage::fromJson(Json::parse(R"({"role":" user ","content":5})"))->content, QStringLiteral("5"));
    const auto withIds = AgentModelMessage::fromJson(Json::parse(R"({"role":"tool","toolCallId":"a","tool_call_id":"b"})"));
    // toolCallId wins when both spellings are present; the next line shows that tool_call_id is
    // used when it stands alone.
    EXPECT_EQ(withIds->toolCallId, QStringLiteral("a"));
    EXPECT_EQ(AgentModelMessage::fromJson(Json::parse(R"({"role":"tool","tool_call_id":"b"})"))->toolCallId, QStringLiteral("b"));
    // An absent id is nullopt and not an empty string, so the two stay distinguishable.
    EXPECT_EQ(AgentModelMessage::fromJson(Json::parse(R"({"role":"user"})"))->toolCallId, std::nullopt);
}

TEST(AgentAttachmentReader, FieldRules)
{
    struct Case {
        const char *json;
        bool accepted;
        qint64 size;
    };
    // A size that is unusable or negative becomes 0, a fraction is cut off (12.9 gives 12), digits
    // in a string are parsed, and anything above 20971520, which is 20 * 1024 * 1024, is held to
    // that. The kind is case-sensitive, an image needs non-empty data, and a blank id or missing
    // name rejects the attachment.
    const Case cases[] = {
        {R"({"id":"a","name":"n","mimeType":"text/plain","kind":"text","size":"many"})", true, 0},
        {R"({"id":"a","name":"n","mimeType":"text/plain","kind":"text","size":-5})", true, 0},
        {R"({"id":"a","name":"n","mimeType":"text/plain","kind":"text","size":30000000})", true, 20971520},
        {R"({"id":"a","name":"n","mimeType":"text/plain","kind":"text","size":12.9})", true, 12},
        {R"({"id":"a","name":"n","mimeType":"text/plain","kind":"text","size":"64"})", true, 64},
        {R"({"id":"a","name":"n","mimeType":"text/plain","kind":"text"})", true, 0}, // no text: kept, empty
        {R"({"id":"a","name":"n","mimeType":"text/plain","kind":"Text"})", false, 0},
        {R"({"id":"a","name":"n","mimeType":"image/png","kind":"image","base64Data":""})", false, 0},
        {R"({"id":"a","name":"n","mimeType":"image/png","kind":"image","base64Data":"QQ=="})", true, 0},
        {R"({"id":" ","name":"n","mimeType":"text/plain","kind":"text"})", false, 0},
        {R"({"id":"a","mimeType":"text/plain","kind":"text"})", false, 0},
        {R"(["a"])", false, 0},
    };
    for (const Case &test : cases) {
        const auto attachment = AgentAttachment::fromJson(Json::parse(test.json));
        EXPECT_EQ(attachment.has_value(), test.accepted) << test.json;
        // A rejected attachment has no size to compare, so the 0 in those rows is only a filler.
        if (attachment)
            EXPECT_EQ(attachment->size, test.size) << test.json;
    }
    const auto trimmed = AgentAttachment::fromJson(Json::parse(
        R"({"id":" a ","name":" n ","mimeType":" application/x-orvexdeck-remote-file ","kind":"text","text":" t "})"));
    EXPECT_EQ(trimmed->id, QStringLiteral("a"));
    EXPECT_EQ(trimmed->text, QStringLiteral(" t ")); // texts are not trimmed
    // The MIME type was given with spaces round it, so this holds only if it is trimmed before the
    // comparison.
    EXPECT_TRUE(trimmed->isRemoteFile());
}

TEST(AgentAttachmentReader, ListReadsTheFirstEightEntriesOnly)
{
    // The list gets ten entries, the bad one and then 1 to 9. The first eight are the bad one and
    // 1 to 7, which leaves seven attachments.
    Json list = Json::array();
    list.push_back(Json{{"id", "bad"}}); // rejected: does not make room for a ninth
    for (int i = 1; i < 10; ++i)
        list.push_back(Json{{"id", std::to_string(i)}, {"name", "n"}, {"mimeType", "text/plain"}, {"kind", "text"}});
    const QList<AgentAttachment> read = agentAttachmentsFromJson(list);
    ASSERT_EQ(read.size(), 7);
    EXPECT_EQ(read.front().id, QStringLiteral("1"));
    EXPECT_EQ(read.back().id, QStringLiteral("7"));
    // A value that is not an array gives an empty list instead of an error.
    EXPECT_TRUE(agentAttachmentsFromJson(Json::object()).isEmpty());
}

TEST(AgentProviderContext, KeepsOnlyDistinctImageReferences)
{
    // Entries of another type, without an id or with an id already seen are dropped.
    // image_generation is accepted and rewritten as image_generation_call, and a blank
    // output_format is left out.
    Json items = Json::array();
    items.push_back(Json{{"type", "web_search_call"}, {"id", "ws_1"}});
    items.push_back(Json{{"type", "image_generation_call"}});
    items.push_back(Json{{"type", "image_generation_call"}, {"id", "ig_0"}, {"output_format", " png "}, {"result", "AAAA"}});
    items.push_back(Json{{"type", "image_generation_call"}, {"id", "ig_0"}});
    items.push_back(Json{{"type", "image_generation"}, {"id", "ig_x"}, {"output_format", "  "}});
    for (int i = 1; i <= 12; ++i)
        items.push_back(Json{{"type", "image_generation_call"}, {"id", "ig_" + std::to_string(i)}});
    const QList<Json> kept = sanitizeAgentProviderContextList(items);
    // The limit of eight counts kept entries, unlike the attachment list, where rejected ones use
    // up places. ig_0 and ig_x take two, so ig_1 to ig_6 fill the rest and ig_7 onwards are cut.
    ASSERT_EQ(kept.size(), 8);
    EXPECT_EQ(kept[0].dump(), R"({"type":"image_generation_call","id":"ig_0","output_format":"png"})");
    EXPECT_EQ(kept[1].dump(), R"({"type":"image_generation_call","id":"ig_x"})");
    EXPECT_EQ(kept[7]["id"], "ig_6");
    // A single reference outside an array is not taken as a list of one.
    EXPECT_TRUE(sanitizeAgentProviderContextList(Json{{"type", "image_generation_call"}, {"id", "x"}}).isEmpty());

    // A provider context of the wrong type is read as empty and does not reject the message.
    const auto message = AgentModelMessage::fromJson(Json{{"role", "assistant"}, {"providerContext", Json::object()}});
    EXPECT_TRUE(message->providerContext.isEmpty());
}

TEST(AgentToolForms, DefinitionAndResultCopy)
{
    const AgentToolDefinition definition{QStringLiteral("Read"), QStringLiteral("读取文件"),
                                         Json{{"type", "object"}, {"properties", Json::object()}}};
    EXPECT_EQ(definition.toJson().dump(),
              R"({"type":"function","function":{"name":"Read","description":"读取文件","parameters":{"type":"object","properties":{}}}})");

    // The result is made with an empty call, before the real one is known. copyWithCall() fills in
    // the call and must carry the output, data and success flag over unchanged.
    AgentToolResult prepared{AgentToolCall{}, QStringLiteral("完成"), true, Json{{"background_task", true}}};
    const AgentToolCall real{QStringLiteral("c1"), QStringLiteral("Run"), Json{{"cmd", "ls"}}};
    const AgentToolResult attached = prepared.copyWithCall(real);
    EXPECT_EQ(attached.call, real);
    EXPECT_EQ(attached.output, prepared.output);
    EXPECT_EQ(attached.data, prepared.data);
    EXPECT_TRUE(attached.success);
}

} // namespace
