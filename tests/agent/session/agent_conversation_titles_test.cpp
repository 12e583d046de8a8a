#include "agent/session/agent_conversation_titles.h"

#include <gtest/gtest.h>

namespace {

namespace Titles = AgentConversationTitles;

const QString kFallback = QStringLiteral("备用标题");

TEST(AgentConversationTitlesTest, GeneratedAnswersAreCleanedOrGiveTheFallback)
{
    struct Case {
        const char *raw;
        bool requireJson;
        const char *expected;
    };
    const Case cases[] = {
        // The prompt's own example object, bare and wrapped in chat text.
        {"{\"title\":\"修复登录异常\"}", true, "修复登录异常"},
        {"好的，结果如下：{\"title\":\"修复登录异常\"} 希望有用", true, "修复登录异常"},
        // A label answer without JSON: refused when JSON is required, cleaned otherwise.
        {"标题：修复登录异常。", true, "备用标题"},
        {"标题：修复登录异常。", false, "修复登录异常"},
        // A chat-like start.
        {"{\"title\":\"当然可以帮你修复\"}", true, "备用标题"},
        // Two sentence marks inside refuse; one, or marks only at the ends, do not.
        {"{\"title\":\"修复.登录.异常\"}", true, "备用标题"},
        {"{\"title\":\"修复.登录异常\"}", true, "修复.登录异常"},
        {"{\"title\":\"。修复登录异常。\"}", true, "修复登录异常"},
        // Latin titles keep one space between words; CJK titles lose their blanks.
        {"{\"title\":\"Fix   login    crash\"}", true, "Fix login crash"},
        {"{\"title\":\"修复 登录 异常\"}", true, "修复登录异常"},
        // Quotes and brackets at the ends go, the first non-empty line is taken.
        {"{\"title\":\"\\n\\n《串口调试》\\n其他\"}", true, "串口调试"},
        // Default titles and empty answers count as none.
        {"{\"title\":\"新对话\"}", true, "备用标题"},
        {"{\"title\":\"\"}", true, "备用标题"},
        {"", false, "备用标题"},
        {"{\"name\":\"x\"}", true, "备用标题"},
        {"{\"title\":42}", true, "备用标题"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Titles::sanitize(QString::fromUtf8(c.raw), kFallback, c.requireJson), QString::fromUtf8(c.expected))
            << c.raw << " requireJson=" << c.requireJson;
    }
}

TEST(AgentConversationTitlesTest, FallbackTakesTheFirstLineWithoutThePlanPrefix)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/plan   检查串口驱动\n第二行", "检查串口驱动"},
        {"/PLAN\t整理日志", "整理日志"},
        {"\r\n  \r\n读取传感器数据\r\n", "读取传感器数据"},
        {"/planning", "/planning"},
        {"   ", "新对话"},
        {"“新对话”", "新对话"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(Titles::fallback(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
}

TEST(AgentConversationTitlesTest, DerivedTitleComesFromTheFirstUserMessageWithTextOrAttachment)
{
    const auto user = [](const char *content, const char *attachment = nullptr) {
        AgentChatMessage message;
        message.role = AgentMessageRole::user;
        message.content = QString::fromUtf8(content);
        if (attachment) {
            AgentAttachment file;
            file.name = QString::fromUtf8(attachment);
            message.attachments = {file};
        }
        return message;
    };
    AgentChatMessage system;
    system.content = QStringLiteral("系统提示");
    EXPECT_EQ(Titles::derived({}), QStringLiteral("新对话"));
    EXPECT_EQ(Titles::derived({system}), QStringLiteral("新对话"));
    EXPECT_EQ(Titles::derived({system, user("  "), user("", "日志.txt"), user("第二条")}), QStringLiteral("日志.txt"));
    const QString longText = QString(80, u'长');
    EXPECT_EQ(Titles::derived({user(" 读取\n\n  温度 "), user("后面")}), QStringLiteral("读取 温度"));
    EXPECT_EQ(Titles::derived({user(longText.toUtf8().constData())}), longText);
}

} // namespace
