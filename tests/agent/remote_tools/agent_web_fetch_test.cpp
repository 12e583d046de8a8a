#include "agent/remote_tools/agent_operation_cancelled.h"
#include "agent/remote_tools/agent_public_address.h"
#include "agent/remote_tools/agent_remote_tools.h"
#include "fixtures/http/loopback_http_server.h"
#include "support/await_task.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

TEST(AgentPublicAddressTest, LoopbackLinkLocalAndPrivateAddressesAreRefused)
{
    const QList<std::pair<const char *, bool>> cases{
        {"127.0.0.1", false},     {"127.8.9.10", false},   {"0.0.0.0", false},         {"10.1.2.3", false},
        {"172.16.0.1", false},    {"172.31.255.255", false}, {"192.168.1.1", false},   {"169.254.169.254", false},
        {"100.64.0.1", false},    {"224.0.0.1", false},    {"255.255.255.255", false}, {"::1", false},
        {"::", false},            {"fe80::1", false},      {"fd00::1", false},         {"::ffff:127.0.0.1", false},
        {"::ffff:10.0.0.1", false}, {"64:ff9b::a00:1", false}, {"2002:c0a8:101::1", false},
        {"8.8.8.8", true},        {"172.32.0.1", true},    {"100.128.0.1", true},      {"2606:4700::1111", true},
        {"::ffff:1.1.1.1", true},
    };
    for (const auto &[text, isPublic] : cases)
        EXPECT_EQ(isAgentPublicAddress(QHostAddress(QString::fromLatin1(text))), isPublic) << text;
}

class AgentWebFetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tools_.webFetcher().allowAddressesForTesting({QHostAddress(QStringLiteral("127.0.0.1"))});
    }
    AgentToolResult fetch(Json arguments, std::shared_ptr<CancelSignal> cancel = nullptr,
                          const QString &name = QStringLiteral("web_fetch"))
    {
        return awaitTask(tools_.execute({QStringLiteral("w"), name, std::move(arguments)}, cancel), 60000);
    }
    std::string url(const QString &path) const { return server_.url(path).toString().toStdString(); }

    LoopbackHttpServer server_;
    // No SSH is needed for web fetch: nothing listens at this device address.
    AgentRemoteTools tools_{QStringLiteral("192.0.2.1"), QStringLiteral("nobody"), QStringLiteral("x")};
};

TEST_F(AgentWebFetchTest, TextPagesComeBackCutAtTheirLimits)
{
    server_.route(QStringLiteral("/doc"), {200, QByteArray("<p>你好</p>"), "text/html; charset=utf-8"});
    const auto page = fetch(Json{{"url", " " + url("/doc") + " "}});
    EXPECT_TRUE(page.success);
    EXPECT_EQ(page.output, QStringLiteral("<p>你好</p>"));
    EXPECT_TRUE(page.data.empty());
    EXPECT_EQ(server_.requests().last().headers.value("user-agent"), QByteArray("OrvexDeck-Agent"));
    EXPECT_EQ(server_.requests().last().headers.value("accept"),
              QByteArray("text/html, text/plain, application/json, application/xml, text/xml"));

    // 1000 CJK characters are 3000 bytes: under the 4000-byte limit, whole.
    server_.route(QStringLiteral("/exact"), {200, QString(1000, QChar(0x6587)).toUtf8(), "text/plain"});
    EXPECT_EQ(fetch(Json{{"url", url("/exact")}, {"max_chars", 500}}, nullptr, QStringLiteral("WebFetch")).output,
              QString(1000, QChar(0x6587)));
    const QString notice = QStringLiteral("\n\n[内容过长，已截断。]");
    server_.route(QStringLiteral("/long"), {200, QByteArray(30000, 'a'), "text/plain", 1000});
    EXPECT_EQ(fetch(Json{{"url", url("/long")}, {"max_chars", 50000}}).output, QString(20000, u'a') + notice);
    EXPECT_EQ(fetch(Json{{"url", url("/long")}, {"max_chars", "many"}}).output, QString(12000, u'a') + notice);
    // Bytes reaching the limit carry the notice even when fewer characters came.
    server_.route(QStringLiteral("/bytes"), {200, QString(2000, QChar(0x6587)).toUtf8(), "text/plain"});
    const auto bytes = fetch(Json{{"url", url("/bytes")}, {"max_chars", 1000}});
    EXPECT_TRUE(bytes.output.endsWith(notice));
    EXPECT_EQ(bytes.output.size(), 1000 + notice.size());

    server_.route(QStringLiteral("/blank"), {200, QByteArray(" \n "), "text/plain"});
    EXPECT_EQ(fetch(Json{{"url", url("/blank")}}).output, QStringLiteral("(页面没有文本内容)"));
    const auto missing = fetch(Json{{"url", url("/missing")}});
    EXPECT_FALSE(missing.success);
    EXPECT_TRUE(missing.output.startsWith(QStringLiteral("HTTP 404\n"))) << missing.output.toStdString();
    server_.route(QStringLiteral("/paper.pdf"), {200, QByteArray("%PDF-1.4"), "application/pdf"});
    EXPECT_EQ(fetch(Json{{"url", url("/paper.pdf")}}).output,
              QStringLiteral("该地址返回的是二进制内容（application/pdf），暂不支持在对话中直接读取。"));
}

TEST_F(AgentWebFetchTest, AddressesAreCheckedBeforeEveryRequestAndEveryRedirect)
{
    struct Case {
        std::string url;
        QString message;
    };
    const QString refused = QStringLiteral("该地址指向本机、局域网或链路本地地址，已拒绝读取。");
    const QList<Case> cases{
        {"", QStringLiteral("工具参数 url 不能为空。")},
        {"ftp://example.com/file", QStringLiteral("只支持 http:// 或 https:// 地址。")},
        {"not a url at all", QStringLiteral("只支持 http:// 或 https:// 地址。")},
        {"http:///path", QStringLiteral("地址必须包含主机名，且不能携带账号或密码。")},
        {"http://user:secret@example.com/", QStringLiteral("地址必须包含主机名，且不能携带账号或密码。")},
        {"http://127.0.0.2:9/", refused},
        {"http://[::1]:9/", refused},
        {"http://169.254.169.254/latest/meta-data", refused},
        {"http://10.0.0.1/", refused},
        {"http://2130706434/", refused},
    };
    for (const Case &c : cases) {
        const auto result = fetch(Json{{"url", c.url}});
        EXPECT_FALSE(result.success) << c.url;
        EXPECT_EQ(result.output, c.message) << c.url;
    }

    // A redirect is followed to an allowed address, but not to a refused one.
    const auto redirectTo = [](const QByteArray &location) {
        LoopbackHttpServer::Response hop{302, {}, "text/plain"};
        hop.headers = {{"Location", location}};
        return hop;
    };
    server_.route(QStringLiteral("/final"), {200, QByteArray("arrived"), "text/plain"});
    server_.route(QStringLiteral("/hop"), redirectTo("/final"));
    server_.route(QStringLiteral("/inside"), redirectTo("http://169.254.169.254/"));
    server_.route(QStringLiteral("/loop"), redirectTo("/loop"));
    EXPECT_EQ(fetch(Json{{"url", url("/hop")}}).output, QStringLiteral("arrived"));
    EXPECT_EQ(fetch(Json{{"url", url("/inside")}}).output, refused);
    EXPECT_EQ(fetch(Json{{"url", url("/loop")}}).output, QStringLiteral("读取网页失败：重定向次数过多。"));
    EXPECT_EQ(server_.requestCount(QStringLiteral("/loop")), 6);
}

TEST_F(AgentWebFetchTest, StoppingWhileTheBodyArrivesCancelsTheFetch)
{
    server_.route(QStringLiteral("/stall"), {200, QByteArray(1000, 'a'), "text/plain", 0, {}, 10});
    auto cancel = std::make_shared<CancelSignal>();
    QTimer::singleShot(300, cancel.get(), [cancel] { cancel->fire(); });
    EXPECT_THROW(fetch(Json{{"url", url("/stall")}}, cancel), AgentOperationCancelled);
    // The tools close the fetch client; a new fetch makes a new one.
    awaitTask(tools_.close());
    server_.route(QStringLiteral("/after"), {200, QByteArray("ok"), "text/plain"});
    EXPECT_EQ(fetch(Json{{"url", url("/after")}}).output, QStringLiteral("ok"));
}

} // namespace
