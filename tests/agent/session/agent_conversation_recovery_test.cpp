/*
 * Checks how an interrupted agent conversation is brought back to a consistent state across two
 * parallel records: the history sent to the model and the timeline shown to the user. Small
 * builders make messages for both, and shape() flattens a history to one line so that order and
 * call ids compare as text. The first test repairs a history alone; the other two run the whole
 * recovery and look at its return value as well as at the records it edits in place.
 */
#include "agent/session/agent_conversation_recovery.h"

#include <gtest/gtest.h>

namespace {

namespace Recovery = AgentConversationRecovery;
using Json = nlohmann::ordered_json;

AgentModelMessage message(const char *role, const char *content = "")
{
    AgentModelMessage m;
    m.role = QString::fromLatin1(role);
    m.content = QString::fromUtf8(content);
    return m;
}

// Tool names are derived from the ids exactly as in toolResult(), so a call and its result agree
// on both. Used without a following toolResult(), it leaves every call dangling.
AgentModelMessage assistantCalling(QStringList ids)
{
    AgentModelMessage m = message("assistant");
    for (const QString &id : ids)
        m.toolCalls.append(AgentToolCall{id, QStringLiteral("tool_") + id, Json::object()});
    return m;
}

AgentModelMessage toolResult(const QString &id)
{
    AgentModelMessage m = message("tool", "done");
    m.toolCallId = id;
    m.name = QStringLiteral("tool_") + id;
    return m;
}

// role/call id of each history message, e.g. "assistant tool:a tool:b user".
QString shape(const QList<AgentModelMessage> &history)
{
    QStringList parts;
    for (const AgentModelMessage &m : history)
        parts << (m.role == QStringLiteral("tool") ? QStringLiteral("tool:") + m.toolCallId.value_or(QString()) : m.role);
    return parts.join(u' ');
}

// The content doubles as the id, which lets the tests tell a generated id such as "n1" from one
// set here.
AgentChatMessage timeline(AgentMessageRole role, const char *content, std::optional<AgentToolStatus> status = {})
{
    AgentChatMessage m;
    m.id = QString::fromUtf8(content);
    m.role = role;
    m.content = QString::fromUtf8(content);
    m.toolStatus = status;
    return m;
}

TEST(AgentConversationRecoveryTest, DanglingCallsGetSyntheticResultsBeforeTheNextMessage)
{
    struct Case {
        QList<AgentModelMessage> history;
        const char *expected;
        bool changed;
    };
    // Existing results keep their place and missing ones go after them: in the second row b is
    // already answered, so a is added behind it, still ahead of the user message. The fourth row
    // is complete and must report no change.
    const Case cases[] = {
        {{message("user"), assistantCalling({"a", "b"}), toolResult("a")}, "user assistant tool:a tool:b", true},
        {{assistantCalling({"a", "b"}), toolResult("b"), message("user")}, "assistant tool:b tool:a user", true},
        {{assistantCalling({"a"}), message("user"), assistantCalling({"c"}), toolResult("c")},
         "assistant tool:a user assistant tool:c", true},
        {{message("user"), assistantCalling({"a"}), toolResult("a"), message("assistant")},
         "user assistant tool:a assistant", false},
        {{}, "", false},
    };
    for (const Case &c : cases) {
        // The repair edits its argument, so each const case is copied first.
        QList<AgentModelMessage> history = c.history;
        EXPECT_EQ(Recovery::repairDanglingToolHistory(history), c.changed) << c.expected;
        EXPECT_EQ(shape(history), QString::fromLatin1(c.expected));
    }
    QList<AgentModelMessage> history{assistantCalling({"a"})};
    Recovery::repairDanglingToolHistory(history);
    EXPECT_EQ(history.last().content, QStringLiteral("上次任务在完成前中断，此工具没有返回结果。"));
    EXPECT_EQ(history.last().name, QStringLiteral("tool_a"));
}

TEST(AgentConversationRecoveryTest, AnInterruptedTurnIsRepairedFailedAndAnnouncedOnce)
{
    QList<AgentModelMessage> history{message("system"), message("user", "go"), assistantCalling({"a", "b"}),
                                     toolResult("a")};
    // Four entries go in and four come out: the compaction line is dropped, both unfinished tool
    // steps are kept as failed, and one error notice is appended.
    QList<AgentChatMessage> messages{
        timeline(AgentMessageRole::user, "go"),
        timeline(AgentMessageRole::system, "正在压缩上下文"),
        timeline(AgentMessageRole::tool, "partial output", AgentToolStatus::running),
        timeline(AgentMessageRole::tool, "", AgentToolStatus::awaitingApproval),
    };
    int ids = 0;
    const auto newId = [&] { return QStringLiteral("n") + QString::number(++ids); };
    ASSERT_TRUE(Recovery::recoverInterruptedConversation(messages, history, newId));
    EXPECT_EQ(shape(history), QStringLiteral("system user assistant tool:a tool:b"));
    ASSERT_EQ(messages.size(), 4);
    // Output that had already arrived is kept; only the step without any gets the standard text.
    EXPECT_EQ(messages[1].content, QStringLiteral("partial output"));
    EXPECT_EQ(messages[1].toolStatus, AgentToolStatus::failed);
    EXPECT_EQ(messages[2].content, QStringLiteral("上次任务在完成前中断，此工具没有返回结果。"));
    EXPECT_EQ(messages[2].toolStatus, AgentToolStatus::failed);
    EXPECT_EQ(messages[3].content, QStringLiteral("上次任务在完成前中断，可以将原始输入恢复到输入框后重试。"));
    EXPECT_TRUE(messages[3].isError);
    // The first id drawn from the counter belongs to the notice.
    EXPECT_EQ(messages[3].id, QStringLiteral("n1"));

    // Running it again finds nothing left to do.
    EXPECT_FALSE(Recovery::recoverInterruptedConversation(messages, history, newId));
}

TEST(AgentConversationRecoveryTest, AStoppedTurnOrAFinishedHistoryGetsNoNotice)
{
    // Call b is still unanswered, so recovery reports a change, but the timeline already ends with
    // the stop message and gets no second notice.
    QList<AgentModelMessage> history{message("user", "go"), assistantCalling({"a", "b"}), toolResult("a")};
    QList<AgentChatMessage> messages{timeline(AgentMessageRole::user, "go"),
                                     timeline(AgentMessageRole::system, "已停止当前任务。")};
    EXPECT_TRUE(Recovery::recoverInterruptedConversation(messages, history, [] { return QStringLiteral("x"); }));
    EXPECT_EQ(messages.size(), 2);

    // A history ending in a plain assistant answer counts as finished, even though the timeline
    // here does not show that answer.
    QList<AgentModelMessage> finished{message("user", "go"), message("assistant", "ok")};
    QList<AgentChatMessage> shown{timeline(AgentMessageRole::user, "go")};
    EXPECT_FALSE(Recovery::recoverInterruptedConversation(shown, finished, [] { return QStringLiteral("x"); }));
    EXPECT_EQ(shown.size(), 1);
}

} // namespace
