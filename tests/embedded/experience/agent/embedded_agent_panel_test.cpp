// The code agent section's controller over a loopback build service and a session
// folder of its own: which view the inputs give, the cloud preparation's answers and
// retry, the sessions it opens, creates and deletes, late answers, and the export.
#include "embedded/experience/agent/embedded_agent_panel_controller.h"
#include "embedded/experience/agent/embedded_build_server_address.h"

#include "agent/panel/agent_image_save_dialog.h"
#include "embedded/experience/embedded_boards_test_catalog.h"
#include "fixtures/http/loopback_http_server.h"
#include "support/await_task.h"
#include "ui/controls/orvex_toast_tone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;
using View = EmbeddedAgentPanelController::View;

// Sixty-four characters, the length of a SHA-256 written in hex. The same value goes into the
// catalog and is expected back in the request body.
const QByteArray kPackageDigest(64, 'a');
// Compared in full, line breaks included, so a change of wording in the panel has to be repeated
// here.
const QString kNotConfiguredText =
    QStringLiteral("此构建未配置云端构建服务（ORVEXDECK_BUILD_SERVER_URL），OrvexCode AI 仅支持云端模式。");
// Serves as an expectation and also as the condition a test waits for, because the view alone does
// not tell this failure from the one for a missing address.
const QString kSignInText = QStringLiteral("OrvexCode AI 已迁移到云端编译，需要登录后使用。\n请先在右上角登录账号，再回到这里。");

// A product with two targets; its one package belongs to the second unless told.
EmbeddedProductPtr twoTargetProduct(const QByteArray &packageTarget = "vision")
{
    // The object stays open after "board" so that the optional target can be added before the
    // closing brace.
    QByteArray package = R"({"id": "pkg-cam", "name": "相机例程", "url": "https://pkg.example/cam.zip", "sha256": ")" + kPackageDigest
                         + R"(", "size": 10, "toolchain": "arduino", "board": "esp32:esp32:esp32s3")";
    // An empty argument leaves the "target" member out instead of writing an empty one; that is
    // how a package for every target is described.
    if (!packageTarget.isEmpty())
        package += ", \"target\": \"" + packageTarget + "\"";
    package += "}";
    return boardsProduct(R"({"id": "orvex-s3", "title": "S3", "targets": [
        {"id": "main", "title": "主控", "chip": "esp32s3", "firmwares": []},
        {"id": "vision", "title": "视觉模块", "chip": "esp32s3", "firmwares": []}],
      "sourcePackages": [)" + package + "]}");
}

// Answers at once without showing a dialog and records what it was asked. The same path is given
// for each call until a test changes it.
class FixedSaveDialog : public AgentImageSaveDialog {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName, QString extension) override
    {
        asked.append({title, suggestedName, extension});
        co_return std::optional<QString>(path); // a copy: GCC 12 would move the member out
    }
    // Empty at first, which the panel sees as a cancelled dialog; a test sets a path to let the
    // export go on.
    std::optional<QString> path;
    // One entry per call: title at 0, suggested name at 1, extension at 2.
    QList<QStringList> asked;
};

// A panel with its collaborators replaced by recorders. A fresh rig has a product and a target but
// neither address nor token, so a test that needs the sessions calls signIn() first.
struct PanelRig {
    PanelRig(EmbeddedProductPtr product = twoTargetProduct(), std::optional<QString> target = QStringLiteral("vision"))
    {
        panel.setRoot(root.path());
        panel.setSaveDialog(dialog);
        // The answer is read when the question comes, so a test can refuse one deletion and accept
        // the next on the same rig.
        panel.setConfirm([this](QVariantMap options) -> QCoro::Task<bool> {
            confirmations.append(options);
            co_return confirmAnswer;
        });
        // The tone is kept as a plain int, so expectations cast OrvexToastTone before they
        // compare.
        panel.setToast([this](QString text, int tone) { toasts.append({text, tone}); });
        panel.setProduct(std::move(product));
        panel.setTargetId(std::move(target));
    }

    void signIn(const QString &address = {})
    {
        // Null, not empty, selects the loopback service: the default argument is a null QString,
        // while an empty literal would be passed on as the address.
        panel.setBuildServerUrl(address.isNull() ? service.baseUrl().toString() : address);
        panel.setToken(QStringLiteral("tok-ada"));
    }
    // The panel reaches its views asynchronously, so tests wait for one instead of checking right
    // after a call.
    bool waitForView(View view) { return spinUntil([&] { return panel.view() == view; }); }
    // Sets what the service replies to a preparation. Calling it again replaces the reply, which
    // the retry tests rely on: first a refusal, then 200.
    void answer(int status, const QByteArray &body, const QByteArray &type = "application/json")
    {
        LoopbackHttpServer::Response response;
        response.status = status;
        response.body = body;
        response.contentType = type;
        service.route(QStringLiteral("/v1/sessions"), response, "POST");
    }
    // Creates a record straight in the panel's store, without a request and without a project
    // folder. The package id has to be the one in twoTargetProduct(), since the panel lists only
    // the sessions of its own package.
    EmbeddedAgentSession seed(const QString &title)
    {
        return awaitTask(panel.store().create(QStringLiteral("pkg-cam"), title));
    }

    QTemporaryDir root;
    LoopbackHttpServer service;
    std::shared_ptr<FixedSaveDialog> dialog = std::make_shared<FixedSaveDialog>();
    QList<QVariantMap> confirmations;
    bool confirmAnswer = true;
    QList<std::pair<QString, int>> toasts;
    // Declared last so that it is destroyed first: the confirm and toast callbacks point into this
    // rig, and the folder, service and lists must outlive the panel that uses them.
    EmbeddedAgentPanelController panel;
};

// Each block builds its own rig, so no input or stored session carries over from one case to the
// next.
TEST(EmbeddedAgentPanel, TheInputsDecideTheViewInTheirOrder)
{
    {
        // Address and token are both missing here, and the text about the address wins; the
        // sign-in text appears only once an address is set.
        PanelRig rig;
        ASSERT_TRUE(rig.waitForView(View::FailedView));
        EXPECT_EQ(rig.panel.noticeTitle(), QStringLiteral("无法准备工程"));
        EXPECT_EQ(rig.panel.noticeMessage(), kNotConfiguredText) << "no address, and no token either";
        EXPECT_EQ(rig.panel.noticeAction(), QStringLiteral("重试"));
    }
    {
        PanelRig rig;
        rig.panel.setBuildServerUrl(rig.service.baseUrl().toString());
        // Waits for the text, not for FailedView: a panel without an address shows that view too,
        // so the view could match before the new address has taken effect.
        ASSERT_TRUE(spinUntil([&] { return rig.panel.noticeMessage() == kSignInText; }));
        rig.panel.runNoticeAction();
        // That something does not happen cannot be waited for, so a fixed pause gives an unwanted
        // request time to show up.
        QTest::qWait(100);
        EXPECT_EQ(rig.panel.noticeMessage(), kSignInText) << "the retry of a signed-out panel does nothing";
        EXPECT_TRUE(rig.service.requests().isEmpty());
        // The address set earlier is kept, and the token alone moves the panel on; no retry is
        // needed.
        rig.panel.setToken(QStringLiteral("tok"));
        EXPECT_TRUE(rig.waitForView(View::ChoosingSessionView)) << "signing in brings the sessions";
    }
    {
        PanelRig rig(boardsProduct(boardsProductJson(QStringLiteral("plain"))));
        rig.signIn();
        // A pause instead of waitForView(), so that the check also catches a panel that shows the
        // notice first and then moves on to the sessions.
        QTest::qWait(100);
        EXPECT_EQ(rig.panel.view(), View::NoPackageView);
        EXPECT_EQ(rig.panel.noticeTitle(), QStringLiteral("该产品尚未提供可定制的源码"));
        EXPECT_EQ(rig.panel.noticeMessage(), QStringLiteral("源码上架后即可在此提出需求，由 Agent 修改并编译烧录。"));
        EXPECT_TRUE(rig.panel.noticeAction().isEmpty());
    }
    {
        // The panel is on "main" while the only package belongs to "vision".
        PanelRig rig(twoTargetProduct(), QStringLiteral("main"));
        rig.signIn();
        ASSERT_TRUE(rig.waitForView(View::OtherTargetView));
        EXPECT_EQ(rig.panel.noticeTitle(), QStringLiteral("主控：暂无可定制源码"));
        EXPECT_EQ(rig.panel.noticeMessage(),
                  QStringLiteral("本产品目前只发布了「视觉模块」的源码（相机例程）。主控 的固件源码上架后，在此提出需求即可由 Agent 修改并编译烧录。"));
        EXPECT_EQ(rig.panel.noticeAction(), QStringLiteral("改为开发「视觉模块」"));
        // The notice's action depends on the state: here it switches the target instead of asking
        // the service again.
        rig.panel.runNoticeAction();
        EXPECT_TRUE(rig.waitForView(View::ChoosingSessionView)) << "the choice holds for the panel's life";
    }
    {
        // A target the product does not have, and a package naming an unknown target.
        PanelRig rig(twoTargetProduct("gone"), QStringLiteral("other"));
        // Neither id has a title to show. The heading falls back to the target id "other", and the
        // action names the package, since "gone" matches no target of the product.
        rig.signIn();
        ASSERT_TRUE(rig.waitForView(View::OtherTargetView));
        EXPECT_EQ(rig.panel.noticeTitle(), QStringLiteral("other：暂无可定制源码"));
        EXPECT_EQ(rig.panel.noticeAction(), QStringLiteral("改为开发「相机例程」"));
    }
    {
        // Without a "target" member the package fits "main" as well, so the notice about another
        // target is skipped.
        PanelRig rig(twoTargetProduct(""), QStringLiteral("main"));
        rig.signIn();
        EXPECT_TRUE(rig.waitForView(View::ChoosingSessionView)) << "a package for every target";
    }
}

TEST(EmbeddedAgentPanel, OnlyHttpsOrLoopbackHttpCountsAsABuildServiceAddress)
{
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("https://build.example/"), true},
        {QStringLiteral("http://127.0.0.1:8787"), true},
        {QStringLiteral("http://localhost:8787"), true},
        {QStringLiteral("http://[::1]:8787"), true},
        {QStringLiteral("http://build.example"), false},
        {QStringLiteral("http://10.0.0.2"), false},
        {QStringLiteral("ftp://build.example"), false},
        {QStringLiteral("build.example"), false},
        {QStringLiteral("   "), false},
    };
    for (const auto &[text, accepted] : cases)
        EXPECT_EQ(embeddedBuildServerAddressFrom(text).has_value(), accepted) << text.toStdString();
    // The spaces around the value check that it is trimmed before it is parsed.
    qputenv("ORVEXDECK_BUILD_SERVER_URL", " https://build.example ");
    EXPECT_EQ(embeddedBuildServerAddress(), QUrl(QStringLiteral("https://build.example")));
    // The environment belongs to the whole process, so removing the variable gives the missing
    // case and also keeps the value from reaching later tests.
    qunsetenv("ORVEXDECK_BUILD_SERVER_URL");
    EXPECT_EQ(embeddedBuildServerAddress(), std::nullopt);
}

// Runs one full preparation per reply: sign in, create a session, check the request, then check
// the view. A refused case goes on to retry against a service that agrees.
TEST(EmbeddedAgentPanel, ThePreparationSendsTheSessionAndShowsTheServicesAnswer)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        QByteArray type;
        QString message; // empty: ready
    };
    // Only status 200 means ready, whatever the body holds; 201 already counts as a refusal. The
    // reason comes from the "error" member of a JSON object if it is there and not null, so 409
    // with {"error": 42} ends in "Exception: 42". A null error, a list, HTML, an empty body or
    // bytes that are not UTF-8 fall back to the status number.
    const Case cases[] = {
        {"200", 200, "{}", "application/json", {}},
        {"200 with any body", 200, "<html>ok</html>", "text/html", {}},
        {"201", 201, "{}", "application/json", QStringLiteral("云端工程准备失败：Exception: 服务返回 201")},
        {"502 HTML", 502, "<html><body>Bad Gateway</body></html>", "text/html", QStringLiteral("云端工程准备失败：Exception: 服务返回 502")},
        {"502 empty", 502, "", "application/json", QStringLiteral("云端工程准备失败：Exception: 服务返回 502")},
        {"JSON error", 400, R"({"error": "源码包校验失败"})", "application/json", QStringLiteral("云端工程准备失败：Exception: 源码包校验失败")},
        {"JSON error number", 409, R"({"error": 42})", "application/json", QStringLiteral("云端工程准备失败：Exception: 42")},
        {"JSON error null", 500, R"({"error": null})", "application/json", QStringLiteral("云端工程准备失败：Exception: 服务返回 500")},
        {"JSON list", 500, R"(["error"])", "application/json", QStringLiteral("云端工程准备失败：Exception: 服务返回 500")},
        {"not UTF-8", 500, "{\"error\": \"\xff\"}", "application/json", QStringLiteral("云端工程准备失败：Exception: 服务返回 500")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelRig rig;
        // The reply has to be in place before newSession(), which sends the request.
        rig.answer(c.status, c.body, c.type);
        // The address's trailing slashes are dropped before the path.
        rig.signIn(rig.service.baseUrl().toString() + QStringLiteral("//"));
        ASSERT_TRUE(rig.waitForView(View::ChoosingSessionView));
        // The folder is new, so the list is empty, and the session created next gets number 1.
        EXPECT_TRUE(rig.panel.sessionRows().isEmpty());
        rig.panel.newSession();
        // Either end state stops the wait, so a wrong outcome fails at the precise expectation
        // below and not as a timeout.
        ASSERT_TRUE(spinUntil([&] { return rig.panel.view() == View::ReadyView || rig.panel.view() == View::FailedView; }));
        // Exactly one: signing in and listing sessions send nothing, and a refusal is not retried
        // by itself.
        ASSERT_EQ(rig.service.requests().size(), 1);
        const LoopbackHttpServer::Recorded &request = rig.service.requests().first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, QStringLiteral("/v1/sessions"));
        EXPECT_EQ(request.headers.value("authorization"), "Bearer tok-ada");
        // Only the beginning is compared, which leaves room for a charset parameter.
        EXPECT_TRUE(request.headers.value("content-type").startsWith("application/json"));
        // The new session is the current one after a refusal too, so this holds for each row of
        // the table.
        const EmbeddedAgentSession session = *rig.panel.currentSession();
        EXPECT_EQ(session.title, QStringLiteral("会话 1"));
        // The catalog's id, name, size and target of the package are absent on purpose: the
        // service gets just these four package members. The ordered JSON type keeps them as
        // written, which lets the dump below check their order.
        const Json expected{{"sessionId", session.id.toStdString()},
                            {"productId", "orvex-s3"},
                            {"package",
                             {{"url", "https://pkg.example/cam.zip"},
                              {"sha256", kPackageDigest.toStdString()},
                              {"toolchain", "arduino"},
                              {"board", "esp32:esp32:esp32s3"}}}};
        EXPECT_EQ(Json::parse(request.body.toStdString()), expected);
        EXPECT_EQ(Json::parse(request.body.toStdString()).dump(), expected.dump()) << "members in this order";
        if (c.message.isEmpty()) {
            EXPECT_EQ(rig.panel.view(), View::ReadyView);
            EXPECT_EQ(rig.panel.message(), QString());
            // The temporary folder may be reached through a link, so the expected path starts from
            // its canonical form. The project lies in "cloud-" plus the session id, next to the
            // session's own folder.
            EXPECT_EQ(rig.panel.workspaceRoot(),
                      QDir(rig.root.path()).canonicalPath() + QStringLiteral("/orvex-s3/cloud-") + session.id);
            EXPECT_TRUE(QFileInfo(rig.panel.workspaceRoot()).isDir());
            EXPECT_EQ(rig.panel.conversationKey(), QStringLiteral("embedded:orvex-s3:") + session.id);
            EXPECT_EQ(rig.panel.board(), QStringLiteral("esp32:esp32:esp32s3"));
        } else {
            EXPECT_EQ(rig.panel.view(), View::FailedView);
            EXPECT_EQ(rig.panel.noticeMessage(), c.message);
            // "重试" asks again; this time the service agrees.
            rig.answer(200, "{}");
            rig.panel.runNoticeAction();
            ASSERT_TRUE(rig.waitForView(View::ReadyView));
            // One request per attempt: the refused one and the retry.
            EXPECT_EQ(rig.service.requests().size(), 2);
        }
    }
}

TEST(EmbeddedAgentPanel, NoAnswerAndLocalPackagesFailWithTheirOwnTexts)
{
    {
        // Listening without a port number lets the system choose a free one; after closing,
        // nothing answers there and the connection is refused.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        // Read while the server still listens, because serverPort() returns 0 once it is closed.
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        PanelRig rig;
        rig.signIn(address);
        ASSERT_TRUE(rig.waitForView(View::ChoosingSessionView));
        rig.panel.newSession();
        ASSERT_TRUE(rig.waitForView(View::FailedView));
        // The rest of the text is the network error's own wording, which can differ between
        // platforms, so only the beginning is fixed. A missing answer names its exception type,
        // unlike a refusal, which says just "Exception".
        EXPECT_TRUE(rig.panel.noticeMessage().startsWith(
            QStringLiteral("云端工程准备失败：AgentCloudWorkspaceException(无法联系构建服务：")))
            << rig.panel.noticeMessage().toStdString();
    }
    {
        // No url and no digest: this is how a package from a local folder looks to the panel. It
        // also has no target, so it fits the selected "vision" and the sessions are listed as
        // usual.
        EmbeddedSourcePackage local;
        local.id = QStringLiteral("pkg-local");
        local.name = QStringLiteral("本地");
        local.toolchain = QStringLiteral("arduino");
        local.board = QStringLiteral("esp32:esp32:esp32");
        PanelRig rig(twoTargetProduct()->withSourcePackages({local}));
        rig.signIn();
        ASSERT_TRUE(rig.waitForView(View::ChoosingSessionView));
        // The session is still created; the failure comes when its preparation finds nothing the
        // service could fetch.
        rig.panel.newSession();
        ASSERT_TRUE(rig.waitForView(View::FailedView));
        EXPECT_EQ(rig.panel.noticeMessage(),
                  QStringLiteral("本机为该产品启用了本地源码覆盖（目录包），云端模式无法使用它。\n移除 ~/.orvexdeck/embedded/sources/orvex-s3 后重试，或发布该源码包。"));
        EXPECT_TRUE(rig.service.requests().isEmpty()) << "nothing is sent";
        // A retry meets the same local package, so it ends in the same view.
        rig.panel.runNoticeAction();
        QTest::qWait(50);
        EXPECT_EQ(rig.panel.view(), View::FailedView);
    }
}

TEST(EmbeddedAgentPanel, ALateAnswerCountsOnlyForItsOwnSessionWhileItIsWaitedFor)
{
    PanelRig rig;
    rig.signIn();
    const EmbeddedAgentSession first = rig.seed(QStringLiteral("甲"));
    const EmbeddedAgentSession second = rig.seed(QStringLiteral("乙"));
    ASSERT_TRUE(rig.waitForView(View::ChoosingSessionView));
    // The first session's answer takes a while.
    LoopbackHttpServer::Response slow;
    // Two one-byte chunks spaced 600 ms apart take at most about 1200 ms, so the 1500 ms pauses
    // below outlast this answer.
    slow.body = "{}";
    slow.chunkSize = 1;
    slow.chunkInterval = std::chrono::milliseconds(600);
    rig.service.route(QStringLiteral("/v1/sessions"), slow, "POST");
    rig.panel.openSessionById(first.id);
    // Makes sure that the first preparation is under way before the second session is opened;
    // otherwise there would be no late answer to drop.
    ASSERT_TRUE(rig.waitForView(View::PreparingView));
    EXPECT_EQ(rig.panel.message(), QStringLiteral("正在云端准备工程"));

    // The agent's list opens the second session, which the service refuses at once.
    rig.answer(502, "");
    auto opening = rig.panel.conversationDirectory().openById(second.id);
    // The task ends only when the preparation is over, so the view can be checked right after it
    // without waiting.
    awaitTask(std::move(opening));
    ASSERT_EQ(rig.panel.view(), View::FailedView);
    EXPECT_EQ(rig.panel.currentSessionId(), second.id);
    // Long enough for the slow 200 to arrive. Without the check for its session it would turn this
    // failure into ReadyView for a session no longer shown.
    QTest::qWait(1500);
    EXPECT_EQ(rig.panel.view(), View::FailedView) << "the first session's late 200 is dropped";
    EXPECT_EQ(rig.panel.currentSessionId(), second.id);

    // New inputs bring back the list while a preparation waits: its answer is dropped too.
    rig.service.route(QStringLiteral("/v1/sessions"), slow, "POST");
    // Retries the second session, which is still the current one, this time against the slow
    // reply.
    rig.panel.runNoticeAction();
    ASSERT_TRUE(rig.waitForView(View::PreparingView));
    // A changed token counts as a new input and leads back to the list, even while a preparation
    // is running.
    rig.panel.setToken(QStringLiteral("tok-bob"));
    ASSERT_TRUE(rig.waitForView(View::ChoosingSessionView));
    QTest::qWait(1500);
    EXPECT_EQ(rig.panel.view(), View::ChoosingSessionView);
    // Besides the view, the dropped answer must not leave a workspace behind.
    EXPECT_FALSE(rig.panel.workspace().has_value());
}

TEST(EmbeddedAgentPanel, SessionsAreCreatedOpenedRenamedAndDeleted)
{
    PanelRig rig;
    rig.answer(200, "{}");
    for (const char *title : {"一", "二", "三"})
        rig.seed(QString::fromUtf8(title));
    // Another package's session is not listed.
    awaitTask(rig.panel.store().create(QStringLiteral("pkg-other"), QStringLiteral("别的")));
    // Signing in comes after the seeding, so the first load of the list already finds the stored
    // sessions.
    rig.signIn();
    ASSERT_TRUE(rig.waitForView(View::ChoosingSessionView));
    // Four are stored, but the one of "pkg-other" is filtered out.
    ASSERT_EQ(rig.panel.sessionRows().size(), 3);
    const QVariantMap newest = rig.panel.sessionRows().first().toMap();
    EXPECT_EQ(newest.value(QStringLiteral("title")).toString(), QStringLiteral("三"));
    EXPECT_EQ(newest.value(QStringLiteral("ago")).toString(), QStringLiteral("刚刚"));

    rig.panel.newSession();
    ASSERT_TRUE(rig.waitForView(View::ReadyView));
    const EmbeddedAgentSession created = *rig.panel.currentSession();
    // Numbered by the sessions of this package: three listed plus one gives 4. Counting the other
    // package's session as well would give 5.
    EXPECT_EQ(created.title, QStringLiteral("会话 4"));

    // The agent's conversation list is the package's sessions, newest first.
    AgentConversationDirectory directory = rig.panel.conversationDirectory();
    // The current id is that of the moment the directory was made, which is why the deletions
    // below fetch a new one.
    EXPECT_EQ(directory.currentId, created.id);
    const QList<AgentConversationSummary> rows = awaitTask(directory.listSummaries());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.first().id, created.id);
    EXPECT_GE(rows.first().updatedAt, created.lastOpenedAt) << "opened, so touched";
    EXPECT_TRUE(rows.first().preview.isEmpty());

    // The conversation's title follows into the store.
    rig.panel.followConversationTitle(QStringLiteral("闪烁 LED"));
    // The panel's own copy changes at once, while the store is written in the background; hence
    // the wait that follows.
    EXPECT_EQ(rig.panel.currentSession()->title, QStringLiteral("闪烁 LED"));
    ASSERT_TRUE(spinUntil([&] {
        const QList<EmbeddedAgentSession> stored = awaitTask(rig.panel.store().list());
        // The session opened last leads the stored list, so the first entry is the one renamed.
        return !stored.isEmpty() && stored.first().title == QStringLiteral("闪烁 LED");
    }));

    // Opening the shown session again does nothing; another one is prepared anew.
    const int asked = int(rig.service.requests().size());
    awaitTask(directory.openById(created.id));
    EXPECT_EQ(rig.service.requests().size(), asked);
    // The last row is the oldest session, so its later place at the front can only come from being
    // opened.
    awaitTask(directory.openById(rows.last().id));
    EXPECT_EQ(rig.panel.currentSessionId(), rows.last().id);
    ASSERT_TRUE(rig.waitForView(View::ReadyView));
    EXPECT_EQ(awaitTask(rig.panel.store().list()).first().id, rows.last().id) << "opening touches the session";

    // Deleting another session from the agent's list keeps the surface; the shown one returns to the picker.
    awaitTask(rig.panel.conversationDirectory().deleteById(created.id));
    EXPECT_EQ(rig.panel.view(), View::ReadyView);
    EXPECT_TRUE(rig.confirmations.isEmpty()) << "the agent panel asked already";
    awaitTask(rig.panel.conversationDirectory().deleteById(rows.last().id));
    EXPECT_EQ(rig.panel.view(), View::ChoosingSessionView);
    // Two of four are gone, the created one and the oldest; the other two seeded sessions remain.
    EXPECT_EQ(rig.panel.sessionRows().size(), 2);
}

TEST(EmbeddedAgentPanel, DeletingFromThePickerAsksFirstAndAnEmptySessionIsDiscarded)
{
    PanelRig rig;
    rig.answer(200, "{}");
    const EmbeddedAgentSession kept = rig.seed(QStringLiteral("留下"));
    const EmbeddedAgentSession doomed = rig.seed(QStringLiteral("删掉"));
    rig.signIn();
    ASSERT_TRUE(rig.waitForView(View::ChoosingSessionView));
    const QString folder = rig.panel.store().sessionFolder(doomed.id);
    // Seeding makes only the record, so the folder is created by hand; otherwise its absence after
    // the deletion would prove nothing.
    ASSERT_TRUE(QDir().mkpath(folder));

    rig.confirmAnswer = false;
    // The panel's own deletion asks for confirmation, unlike the directory's deleteById(), whose
    // caller has already asked.
    awaitTask(rig.panel.deleteSession(doomed));
    ASSERT_EQ(rig.confirmations.size(), 1);
    const QVariantMap asked = rig.confirmations.first();
    EXPECT_EQ(asked.value(QStringLiteral("title")).toString(), QStringLiteral("删除会话「删掉」？"));
    EXPECT_EQ(asked.value(QStringLiteral("message")).toString(),
              QStringLiteral("这个会话的源码工程、编译产物，以及它保留的全部固件都会一并删除，无法恢复。"));
    EXPECT_EQ(asked.value(QStringLiteral("confirmLabel")).toString(), QStringLiteral("删除"));
    // The key is part of what the confirm callback receives, so it is pinned like the texts.
    EXPECT_EQ(asked.value(QStringLiteral("dialogKey")).toString(), QStringLiteral("embedded-session-delete-confirm"));
    EXPECT_EQ(rig.panel.sessionRows().size(), 2) << "cancelled";
    EXPECT_TRUE(QFileInfo::exists(folder));

    rig.confirmAnswer = true;
    awaitTask(rig.panel.deleteSession(doomed));
    EXPECT_EQ(rig.panel.sessionRows().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder));

    // Opened and left without a message: the surface discards it, the list is reloaded.
    rig.panel.openSessionById(kept.id);
    ASSERT_TRUE(rig.waitForView(View::ReadyView));
    // Leaving the session first matters: the discard is checked against the list, as after closing
    // a surface, and not against an open session.
    awaitTask(rig.panel.showSessions());
    rig.panel.discardEmptySession(kept.id);
    // The discard is not awaited here, so the reloaded list is polled until the last row is gone.
    ASSERT_TRUE(spinUntil([&] { return rig.panel.sessionRows().isEmpty(); }));
    EXPECT_EQ(rig.panel.view(), View::ChoosingSessionView);
}

TEST(EmbeddedAgentPanel, ExportingPacksTheSessionFolderOrTellsWhyNot)
{
    PanelRig rig;
    // The slash is there to be replaced: it cannot stand in a file name, and the suggested name
    // starts with "导出_测试-".
    const EmbeddedAgentSession session = rig.seed(QStringLiteral("导出/测试"));
    rig.signIn();
    ASSERT_TRUE(rig.waitForView(View::ChoosingSessionView));
    QTemporaryDir downloads;
    const QString target = downloads.filePath(QStringLiteral("灯光.zip"));

    // Cancelled: nothing happens.
    awaitTask(rig.panel.exportSession(session));
    ASSERT_EQ(rig.dialog->asked.size(), 1);
    EXPECT_EQ(rig.dialog->asked.first().at(0), QStringLiteral("导出工程"));
    // Only the prefix is compared; what follows the dash is left open.
    EXPECT_TRUE(rig.dialog->asked.first().at(1).startsWith(QStringLiteral("导出_测试-")));
    EXPECT_EQ(rig.dialog->asked.first().at(2), QStringLiteral("zip"));
    EXPECT_TRUE(rig.toasts.isEmpty());

    // No folder, and the service knows no such session: the folder's reason.
    rig.dialog->path = target;
    // Both sources fail, the folder and then the service. The toast gives the folder's reason, and
    // no file may be left at the target.
    awaitTask(rig.panel.exportSession(session));
    ASSERT_EQ(rig.toasts.size(), 1);
    EXPECT_EQ(rig.toasts.last(), std::make_pair(QStringLiteral("工程目录不存在，无法导出。"), int(OrvexToastTone::Error)));
    EXPECT_FALSE(QFileInfo::exists(target));

    // The folder's files, under the chosen name's stem; the row is busy meanwhile.
    const QString folder = rig.panel.store().sessionFolder(session.id);
    QDir().mkpath(folder + QStringLiteral("/src"));
    QFile sketch(folder + QStringLiteral("/src/main.ino"));
    ASSERT_TRUE(sketch.open(QIODevice::WriteOnly));
    // Repeated bytes compress well, so the archive's size is not predictable from 3000; the
    // expected toast below reads it from the saved file.
    sketch.write(QByteArray(3000, 'x'));
    sketch.close();
    QStringList busy;
    // The signal can come several times, also with an empty id, so the test looks for the
    // session's id anywhere among the recorded values.
    QObject::connect(&rig.panel, &EmbeddedAgentPanelController::changed, [&] { busy.append(rig.panel.exportingSessionId()); });
    awaitTask(rig.panel.exportSession(session));
    EXPECT_TRUE(busy.contains(session.id));
    EXPECT_TRUE(rig.panel.exportingSessionId().isEmpty());
    // On failure this prints the last toast, which holds the reason the export gave.
    ASSERT_TRUE(QFileInfo::exists(target)) << rig.toasts.last().first.toStdString();
    EXPECT_EQ(rig.toasts.last(), std::make_pair(QStringLiteral("已导出 ") + EmbeddedAgentPanelController::exportSizeText(QFileInfo(target).size())
                                                    + QStringLiteral(" 到 ") + target,
                                                int(OrvexToastTone::Neutral)));

    // A cloud session's project comes from the service when its folder holds none.
    QDir(folder).removeRecursively();
    LoopbackHttpServer::Response archive;
    // 4 bytes plus 18 zeros make 22, the size the toast below reports. The explicit lengths keep
    // the zero bytes from ending the data early.
    archive.body = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    rig.service.route(QStringLiteral("/v1/sessions/") + session.id + QStringLiteral("/archive"), archive);
    awaitTask(rig.panel.exportSession(session));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The service's bytes are saved unchanged and replace the earlier export, because the target
    // path is the same.
    EXPECT_EQ(saved.readAll(), archive.body);
    EXPECT_EQ(rig.toasts.last(), std::make_pair(QStringLiteral("已导出 22 B 到 ") + target, int(OrvexToastTone::Neutral)));
    // The archive request carries the same bearer token as the preparation.
    EXPECT_EQ(rig.service.requests().last().headers.value("authorization"), "Bearer tok-ada");
}

TEST(EmbeddedAgentPanel, TheExportSizeTextRoundsPerUnit)
{
    // The unit is chosen before rounding: 1048575 is still below one MB, and divided by 1024 it
    // rounds to "1024 KB". KB are whole numbers, so 1536 gives 1.5 and shows as "2 KB"; MB keep
    // one decimal, so 1572864 shows as "1.5 MB".
    const std::pair<qint64, const char *> cases[] = {{0, "0 B"},           {1023, "1023 B"},          {1024, "1 KB"},
                                                     {1536, "2 KB"},       {1048575, "1024 KB"},      {1048576, "1.0 MB"},
                                                     {1572864, "1.5 MB"},  {52428800, "50.0 MB"}};
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(EmbeddedAgentPanelController::exportSizeText(bytes), QString::fromUtf8(text)) << bytes;
}

} // namespace
