// Context estimate and compaction with a fake summariser.
#include "agent/compaction/agent_context_manager.h"
#include "agent/compaction/agent_context_summary.h"
#include "agent/records/agent_format_exception.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Status = AgentContextStatus;

// Leaves the remaining fields at their defaults, so the estimate of such a message comes from role
// and content alone.
AgentModelMessage message(const char *role, const QString &content)
{
    AgentModelMessage result;
    result.role = QString::fromLatin1(role);
    result.content = content;
    return result;
}

// A message whose estimate is exactly tokens (role "user" counts 1, the rest is CJK).
AgentModelMessage userOfTokens(int tokens) { return message("user", QString(tokens - 1, QChar(0x5B57))); }

TEST(AgentContextEstimate, TokenCounts)
{
    // The counts fit four Latin characters to a token, rounded up, and one token for each CJK
    // character: the 11 characters of "hello world" give 3, and "ab汉" gives 1 + 1.
    const std::pair<QString, int> texts[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 1},
        {QStringLiteral("hello world"), 3},
        {QStringLiteral("汉字"), 2},
        {QStringLiteral("ab汉"), 2},
        {QString::fromUtf8("😀"), 1}, // one code point, whatever its UTF-16 length
    };
    for (const auto &[text, tokens] : texts)
        EXPECT_EQ(AgentContextManager::textTokens(text), tokens) << text.toStdString();

    AgentAttachment image;
    image.name = QStringLiteral("a.png");
    image.mimeType = QStringLiteral("image/png");
    image.kind = AgentAttachmentKind::image;
    // An image costs its JSON description plus an amount that depends on its size. The size
    // written in this literal has to equal image.size, or the two descriptions could differ in
    // length.
    const int description = AgentContextManager::textTokens(QStringLiteral(R"({"name":"a.png","mimeType":"image/png","size":10485760})"));
    image.size = 10485760;
    AgentModelMessage withImage = message("user", QString());
    withImage.attachments = {image};
    EXPECT_EQ(AgentContextManager::messageTokens(withImage), 1 + description + 5120);
    image.size = 100 * 1024;
    // The list holds a copy of the image, so the new size has to be assigned again to reach the
    // message.
    withImage.attachments = {image};
    // The second image is about a hundred times smaller, yet its cost drops only from 5120 to
    // 1024, so the cost is not simply proportional to the size.
    const int smallDescription = AgentContextManager::textTokens(QStringLiteral(R"({"name":"a.png","mimeType":"image/png","size":102400})"));
    EXPECT_EQ(AgentContextManager::messageTokens(withImage), 1 + smallDescription + 1024);

    AgentModelMessage call = message("assistant", QString());
    call.toolCalls = {AgentToolCall{QStringLiteral("c1"), QStringLiteral("Bash"), Json{{"command", "ls -la"}}}};
    call.toolCallId = QStringLiteral("abcd");
    // Only the image reference is expected in the sum below. The web search entry adds nothing to
    // the estimate.
    call.providerContext = {Json{{"type", "image_generation_call"}, {"id", "ig"}}, Json{{"type", "web_search_call"}, {"id", "w"}}};
    // Each part is rounded up by itself and then added, so joining the texts and counting once
    // could give a smaller number.
    const int expected = AgentContextManager::textTokens(QStringLiteral("assistant")) + 1 /*abcd*/ + 1 /*c1*/ + 1 /*Bash*/
                       + AgentContextManager::textTokens(QStringLiteral(R"({"command":"ls -la"})"))
                       + AgentContextManager::textTokens(QStringLiteral(R"([{"type":"image_generation_call","id":"ig"}])"));
    EXPECT_EQ(AgentContextManager::messageTokens(call), expected);

    const AgentToolDefinition tool{QStringLiteral("Read"), QStringLiteral("d"), Json{{"type", "object"}}};
    EXPECT_EQ(AgentContextManager::toolTokens(tool),
              AgentContextManager::textTokens(QStringLiteral(R"({"name":"Read","description":"d","parameters":{"type":"object"}})")));
}

TEST(AgentContextEstimate, LimitsAndStatuses)
{
    struct Case {
        int window;
        int used;
        int windowTokens;
        int inputLimit;
        Status status;
    };
    // The window is first brought into the range 4096 to 1000000, as the rows with 1000 and
    // 5000000 show. From 128000 up the input limit lies 33000 below it, and for 4096 it is 2560.
    // Reaching the limit is already "full". The warning starts 12800 tokens below the limit at
    // 95000 - 82200, and 1000 below it at 2560 - 1560.
    const Case cases[] = {
        {128000, 95000, 128000, 95000, Status::full},   {128000, 94999, 128000, 95000, Status::warning},
        {128000, 82200, 128000, 95000, Status::warning}, {128000, 82199, 128000, 95000, Status::ready},
        {4096, 1560, 4096, 2560, Status::warning},       {4096, 1559, 4096, 2560, Status::ready},
        {1000, 2560, 4096, 2560, Status::full},          {5000000, 10, 1000000, 967000, Status::ready},
    };
    for (const Case &test : cases) {
        const AgentContextUsage usage = AgentContextManager::estimate({userOfTokens(test.used)}, test.window, {});
        EXPECT_EQ(usage.usedTokens, test.used) << test.window << "/" << test.used;
        EXPECT_EQ(usage.windowTokens, test.windowTokens) << test.window;
        EXPECT_EQ(usage.inputLimitTokens, test.inputLimit) << test.window;
        EXPECT_EQ(usage.status, test.status) << test.window << "/" << test.used;
    }
    // The ratio is measured against the window and not the input limit: 64000 / 128000 is 0.5.
    // More than a full window stops at 1.
    const AgentContextUsage half{64000, 128000, 95000, Status::ready};
    EXPECT_DOUBLE_EQ(half.ratio(), 0.5);
    EXPECT_DOUBLE_EQ((AgentContextUsage{300000, 128000, 95000, Status::full}.ratio()), 1.0);
    EXPECT_DOUBLE_EQ(AgentContextUsage{}.ratio(), 0.0);
    EXPECT_EQ(half.copyWith(Status::compressing).status, Status::compressing);
    EXPECT_EQ(half.copyWith(Status::compressing).usedTokens, 64000);

    // There are no messages, so the whole estimate is the tool's. Its 2000 Latin characters alone
    // make 500 tokens, and the name and the JSON around it push the sum above that.
    const AgentContextUsage withTools = AgentContextManager::estimate(
        {}, 4096, {AgentToolDefinition{QStringLiteral("Read"), QString(2000, u'x'), Json::object()}});
    EXPECT_GT(withTools.usedTokens, 500);
}

// Stands in for the model. It keeps what it was asked to summarise in calls and answers with
// reply, which is read at the time of the call, so a test may change it between two compactions.
struct FakeSummariser {
    QString reply = QStringLiteral("<analysis>思考</analysis><summary> 之前修好了串口 </summary>");
    QList<QList<AgentModelMessage>> calls;

    AgentContextManager::Summariser function()
    {
        // The lambda holds a pointer to this object, which therefore has to outlive the running
        // task. The prepare helper ensures that by waiting for the result before it returns.
        return [this](QList<AgentModelMessage> messages) -> QCoro::Task<QString> {
            calls.append(messages);
            co_return QString(reply);
        };
    }
};

// With the default window of 4096 the input limit is 2560, so a single userOfTokens(3000) is
// enough to force a compaction.
AgentContextPreparation prepare(FakeSummariser &summariser, const QList<AgentModelMessage> &history, int window = 4096)
{
    return awaitTask(AgentContextManager::prepare(summariser.function(), history, window, {}));
}

TEST(AgentContextPrepare, FittingHistoryIsUnchanged)
{
    FakeSummariser summariser;
    const QList<AgentModelMessage> history{message("system", QStringLiteral("你是助手")), message("user", QStringLiteral("hi"))};
    const AgentContextPreparation prepared = prepare(summariser, history);
    EXPECT_FALSE(prepared.compacted);
    // The messages come back as they were, and the summariser must not be called at all, since
    // that would cost a model request.
    EXPECT_EQ(prepared.messages, history);
    EXPECT_EQ(prepared.usage, AgentContextManager::estimate(history, 4096, {}));
    EXPECT_TRUE(summariser.calls.isEmpty());
}

TEST(AgentContextPrepare, SummarisesTheHeadBeforeTheLastUserMessage)
{
    FakeSummariser summariser;
    AgentModelMessage generated = message("assistant", QStringLiteral("图好了"));
    generated.providerContext = {Json{{"type", "image_generation_call"}, {"id", "ig_1"}}, Json{{"type", "image_generation_call"}, {"id", "ig_2"}}};
    AgentModelMessage later = message("assistant", QString());
    later.toolCalls = {AgentToolCall{QStringLiteral("c"), QStringLiteral("Bash"), Json::object()}};
    // Over the whole head the references run ig_1, ig_2, ig_3, ig_1, ig_4. Counted from the end,
    // the newest distinct three are ig_4, ig_1 and ig_3, so ig_2 is dropped and the repeated ig_1
    // takes its later place.
    later.providerContext = {Json{{"type", "image_generation_call"}, {"id", "ig_3"}}, Json{{"type", "image_generation_call"}, {"id", "ig_1"}},
                             Json{{"type", "image_generation_call"}, {"id", "ig_4"}}};
    const QList<AgentModelMessage> history{
        message("system", QStringLiteral("你是助手")),
        userOfTokens(3000),
        generated,
        message("assistant", QStringLiteral("   ")), // nothing to summarise
        later,
        message("tool", QStringLiteral("ok")),
        message("user", QStringLiteral("继续")),
        message("assistant", QStringLiteral("好的")),
    };
    const AgentContextPreparation prepared = prepare(summariser, history);
    ASSERT_EQ(summariser.calls.size(), 1);
    // The system message is kept apart and not summarised. The blank message is dropped, while the
    // one at index 4, also without text, stays because it carries a tool call.
    EXPECT_EQ(summariser.calls[0], (QList<AgentModelMessage>{history[1], history[2], history[4], history[5]}));

    EXPECT_TRUE(prepared.compacted);
    // The system message, the summary, the image references, and the two messages from the last
    // user message on.
    ASSERT_EQ(prepared.messages.size(), 5);
    EXPECT_EQ(prepared.messages[0], history[0]);
    EXPECT_EQ(prepared.messages[1].role, QStringLiteral("system"));
    EXPECT_EQ(prepared.messages[1].content,
              QStringLiteral("[OrvexDeck context summary]\n以下是此前 OrvexDeck Agent 对话的压缩摘要。继续当前任务时把它视为已有背景，"
                             "不要向用户复述这段摘要。\n\n之前修好了串口"));
    // The newest three distinct image references of the head, oldest first.
    EXPECT_EQ(prepared.messages[2].role, QStringLiteral("assistant"));
    EXPECT_TRUE(prepared.messages[2].content.isEmpty());
    QStringList ids;
    for (const Json &item : prepared.messages[2].providerContext)
        ids.append(QString::fromStdString(item["id"].get<std::string>()));
    EXPECT_EQ(ids, (QStringList{"ig_3", "ig_1", "ig_4"}));
    EXPECT_EQ(prepared.messages[3], history[6]);
    EXPECT_EQ(prepared.messages[4], history[7]);
    // The usage has to describe the shortened list and not the history that came in.
    EXPECT_EQ(prepared.usage, AgentContextManager::estimate(prepared.messages, 4096, {}));
}

TEST(AgentContextPrepare, SecondCompactionFoldsTheEarlierSummary)
{
    FakeSummariser summariser;
    // There is no system message here, so the summary is the first entry of the result.
    const QList<AgentModelMessage> first = prepare(summariser, {userOfTokens(3000), message("user", QStringLiteral("a"))}).messages;
    ASSERT_TRUE(isAgentContextSummary(first[0].content));
    summariser.reply = QStringLiteral("新的摘要");
    QList<AgentModelMessage> grown = first;
    // These 2500 characters stay just under the limit of 2560 by themselves. It is the earlier
    // summary and the short messages around them that make a second compaction necessary.
    grown.append(message("assistant", QString(2500, QChar(0x5B57))));
    grown.append(message("user", QStringLiteral("b")));
    const AgentContextPreparation second = prepare(summariser, grown);
    ASSERT_EQ(summariser.calls.size(), 2);
    EXPECT_TRUE(isAgentContextSummary(summariser.calls[1][0].content)); // the old summary is summarised again
    int summaries = 0;
    for (const AgentModelMessage &entry : second.messages)
        summaries += isAgentContextSummary(entry.content) ? 1 : 0;
    // The old summary must be replaced and not kept beside the new one, or summaries would pile up
    // with each compaction.
    EXPECT_EQ(summaries, 1);
    EXPECT_TRUE(second.messages[0].content.endsWith(QStringLiteral("新的摘要")));
}

TEST(AgentContextPrepare, WithoutUserMessageTheLastFourStay)
{
    FakeSummariser summariser;
    QList<AgentModelMessage> history;
    // Six messages of a little over 700 tokens each are well past the limit of 2560. With no user
    // message to cut at, the first two are summarised and the last four remain.
    for (int i = 0; i < 6; ++i)
        history.append(message("assistant", QString(700, QChar(0x5B57))));
    const AgentContextPreparation prepared = prepare(summariser, history);
    EXPECT_TRUE(prepared.compacted);
    EXPECT_EQ(summariser.calls[0].size(), 2);
    EXPECT_EQ(prepared.messages.mid(1), history.mid(2));

    // Dropping the first entry leaves exactly four messages, too large together but with nothing
    // before them to summarise. The history is then returned as it is with the status "full", and
    // no summary is asked for.
    const QList<AgentModelMessage> four = history.mid(0, 4) + QList<AgentModelMessage>{message("tool", QString(2000, QChar(0x5B57)))};
    FakeSummariser unused;
    const AgentContextPreparation short4 = prepare(unused, four.mid(1));
    EXPECT_FALSE(short4.compacted);
    EXPECT_EQ(short4.usage.status, Status::full);
    EXPECT_TRUE(unused.calls.isEmpty());
}

TEST(AgentContextPrepare, EmptySummaryFails)
{
    FakeSummariser summariser;
    // Once the analysis block is removed only blanks remain. That has to be an error, because
    // going on would replace the head of the conversation with nothing.
    summariser.reply = QStringLiteral("<analysis>只有分析</analysis>  ");
    try {
        prepare(summariser, {userOfTokens(3000), message("user", QStringLiteral("a"))});
        FAIL() << "an empty summary must fail";
    } catch (const AgentFormatException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("模型没有返回可用的上下文摘要。"));
    }
}

TEST(AgentContextSummary, Cleaning)
{
    // Tags match in any mix of case. When there are several summary blocks the first one wins and
    // the text around it is dropped. Without one, the analysis blocks are cut out and the rest is
    // joined and trimmed, so "前" and "后" end up side by side.
    const std::pair<const char *, const char *> cases[] = {
        {"<analysis>a</analysis>\n正文", "正文"},
        {"<SUMMARY>一</Summary> 中间 <summary>二</summary>", "一"},
        {"<Analysis>x</ANALYSIS>前<analysis>y</analysis>后", "前后"},
        {"  只有正文  ", "只有正文"},
    };
    for (const auto &[reply, cleaned] : cases)
        EXPECT_EQ(formatAgentContextSummary(QString::fromUtf8(reply)), QString::fromUtf8(cleaned)) << reply;
    // A summary is recognised by the marker at the very start of the content, and one blank before
    // it is enough to miss. The marker written by a compaction must therefore stay the first thing
    // in the message.
    EXPECT_TRUE(isAgentContextSummary(QStringLiteral("[OrvexDeck context summary]\n…")));
    EXPECT_FALSE(isAgentContextSummary(QStringLiteral(" [OrvexDeck context summary]")));
}

} // namespace
