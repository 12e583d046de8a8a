/*
 * Drives the login screen's controller through sign-in, registration and password reset against a
 * fake account service, checking what the user is shown and what lands in the local store. A
 * LoginRig bundles service, store and controller, and collects the sessions handed over and the
 * web addresses primed. A test fills the forms, runs a controller task to its end with awaitTask,
 * then reads message, mode, busy state and stored preferences. One table test covers the step that
 * turns a service error into the displayed sentence.
 */
#include "auth/client/auth_client_exception.h"
#include "auth/client/auth_http_client.h"
#include "auth/login/auth_display_message.h"
#include "auth/login/orvex_login_controller.h"
#include "auth/store/auth_local_store.h"
#include "auth/store/in_memory_secure_storage.h"

#include "support/await_task.h"
#include "support/login_controller_rig.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The one sentence shown in place of generic service errors. It is spelled out here, so a change
// of wording in the code under test fails.
const QString kUnavailable = QStringLiteral("账号服务暂时不可用，请稍后重试。");

using LoginRig = LoginControllerRig;

// The code alone decides: a missing code or one of the three generic ones hides the service's
// text, while a specific code lets its message through unchanged.
TEST(AuthDisplayMessage, GenericServiceCodesCollapseOthersPassThrough)
{
    // An exception's code and message, and the text the user should get for them.
    struct Case {
        std::optional<QString> code;
        QString message;
        QString shown;
    };
    const std::vector<Case> cases = {
        {std::nullopt, QStringLiteral("内部细节"), kUnavailable},
        {QStringLiteral("auth_unavailable"), QStringLiteral("x"), kUnavailable},
        {QStringLiteral("server_error"), QStringLiteral("数据库错误"), kUnavailable},
        {QStringLiteral("bad_request"), QStringLiteral("x"), kUnavailable},
        {QStringLiteral("network_timeout"),
         QStringLiteral("连接账号服务超时（20 秒）。请检查网络，或改用「在离线状态下使用」。"),
         QStringLiteral("连接账号服务超时（20 秒）。请检查网络，或改用「在离线状态下使用」。")},
        {QStringLiteral("invalid_credentials"), QStringLiteral("账号或密码错误。"), QStringLiteral("账号或密码错误。")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(authDisplayMessage(AuthClientException(c.message, c.code)), c.shown) << c.code.value_or("none").toStdString();
}

// The two choices work independently: rememberMe governs account and password, keepSignedIn
// governs the token. All four combinations are run.
TEST(LoginController, SignInStoresTheChosenPartsOfTheLogin)
{
    struct Case {
        bool rememberMe;
        bool keepSignedIn;
        QString account;
        QString password;
        // Whether a token must be in the store afterwards; its value is compared with that of the
        // session.
        bool token;
    };
    const std::vector<Case> cases = {
        {true, false, QStringLiteral("ada@orvexdeck.example"), QStringLiteral("pa55-word"), false},
        {false, false, QString(), QString(), false},
        {false, true, QString(), QString(), true},
        {true, true, QStringLiteral("ada@orvexdeck.example"), QStringLiteral("pa55-word"), true},
    };
    for (const auto &c : cases) {
        // A new rig per row starts with its own store, so nothing saved by one row can satisfy the
        // next.
        LoginRig rig;
        rig.typeLogin(QStringLiteral("ada@orvexdeck.example"), QStringLiteral("pa55-word"));
        // Must come before submit(), which stores according to the choices.
        rig.choose(c.rememberMe, c.keepSignedIn);
        awaitTask(rig.controller.submit());
        // An ASSERT, since sessions[0] is read further down.
        ASSERT_EQ(rig.sessions.size(), 1u);
        const AuthLocalPrefs prefs = rig.stored();
        EXPECT_EQ(prefs.rememberMe, c.rememberMe);
        EXPECT_EQ(prefs.account, c.account);
        EXPECT_EQ(prefs.password, c.password);
        EXPECT_EQ(prefs.keepSignedIn, c.keepSignedIn);
        EXPECT_EQ(prefs.token.has_value(), c.token);
        if (c.token)
            EXPECT_EQ(*prefs.token, rig.sessions[0].token);
        EXPECT_FALSE(rig.controller.busy());
        // The hand-off address of the session is primed, not awaited.
        ASSERT_EQ(rig.primed.size(), 1u);
        EXPECT_EQ(rig.primed[0], rig.sessions[0].webSessionUrl);
    }
}

// A refused login hands over no session, shows the service's own text because its code is not a
// generic one, and leaves the store equal to default preferences.
TEST(LoginController, WrongPasswordShowsTheServiceMessageAndKeepsTheScreen)
{
    LoginRig rig;
    rig.typeLogin(QStringLiteral("ada"), QStringLiteral("nope"));
    awaitTask(rig.controller.submit());
    EXPECT_TRUE(rig.sessions.empty());
    EXPECT_EQ(rig.controller.message(), QStringLiteral("账号或密码错误。"));
    EXPECT_FALSE(rig.controller.messageIsSuccess());
    EXPECT_FALSE(rig.controller.busy());
    EXPECT_EQ(rig.stored(), AuthLocalPrefs{});
}

// The code sits inside an "error" object here. server_error is one of the generic codes, so the
// database text in the answer must not reach the screen.
TEST(LoginController, ServiceErrorCodeShowsTheCalmSentence)
{
    LoginRig rig;
    // Both families' login paths get the same answer, so the result does not depend on which one
    // the client picks.
    rig.service.script("POST", QStringLiteral("/api/sso/login"), 500,
                       R"({"error":{"code":"server_error","message":"数据库连接失败"}})");
    rig.service.script("POST", QStringLiteral("/api/auth/login"), 500,
                       R"({"error":{"code":"server_error","message":"数据库连接失败"}})");
    rig.typeLogin(QStringLiteral("ada"), QStringLiteral("pa55-word"));
    awaitTask(rig.controller.submit());
    EXPECT_EQ(rig.controller.message(), kUnavailable);
}

// A second press during a running sign-in must be dropped, not queued: one login request and one
// session in total.
TEST(LoginController, SecondPressWhileSigningInSendsNothing)
{
    LoginRig rig;
    rig.typeLogin(QStringLiteral("ada"), QStringLiteral("pa55-word"));
    // Forgets whatever was recorded earlier, so the count below covers only the presses.
    rig.service.clearRequests();
    // The task is held and not awaited yet. It has already begun, so the controller is busy when
    // submitPrimary is called.
    auto first = rig.controller.submit();
    EXPECT_TRUE(rig.controller.busy());
    rig.controller.submitPrimary();
    awaitTask(std::move(first));
    int logins = 0;
    // Matching on the ending counts the login of either path family and passes over the health
    // probe.
    for (const auto &request : rig.service.requests())
        logins += request.path.endsWith(u"/login") ? 1 : 0;
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(rig.sessions.size(), 1u);
}

// Both storing choices are switched on, so the empty store at the end shows that registration
// disregards them.
TEST(LoginController, RegistrationWithCodeSignsInAndStoresNothing)
{
    LoginRig rig;
    rig.choose(true, true);
    rig.controller.selectMode(AuthMode::Register);
    rig.controller.setProperty("registerEmail", QStringLiteral("grace@orvexdeck.example"));
    rig.controller.setProperty("registerUsername", QStringLiteral("grace"));
    rig.controller.setProperty("password", QStringLiteral("hopper-42"));
    awaitTask(rig.controller.sendVerificationCode());
    EXPECT_EQ(rig.controller.message(), QStringLiteral("验证码已发送，请检查邮箱。"));
    EXPECT_TRUE(rig.controller.messageIsSuccess());
    // Takes the code from the fake instead of a mail. It exists only after sendVerificationCode
    // has finished, hence the order of these steps.
    const QString code = rig.service.lastCode(QStringLiteral("grace@orvexdeck.example"), QStringLiteral("register"));
    ASSERT_FALSE(code.isEmpty());
    rig.controller.setProperty("registerCode", code);
    awaitTask(rig.controller.submit());
    ASSERT_EQ(rig.sessions.size(), 1u);
    EXPECT_EQ(rig.sessions[0].user.username, QStringLiteral("grace"));
    EXPECT_EQ(rig.stored(), AuthLocalPrefs{});
}

// Goes through a failed and then a successful reset: the first must stay on the reset form, the
// second returns to the login form with its message.
TEST(LoginController, PasswordResetReturnsToLoginWithTheSuccessMessage)
{
    LoginRig rig;
    // Typed before leaving the login form, to check at the end that the reset leaves this text
    // alone.
    rig.controller.setProperty("password", QStringLiteral("typed-in-login"));
    rig.controller.selectMode(AuthMode::PasswordReset);
    rig.controller.setProperty("resetEmail", QStringLiteral("ada@orvexdeck.example"));
    awaitTask(rig.controller.sendVerificationCode());
    ASSERT_TRUE(rig.controller.messageIsSuccess());

    // A code other than the one sent, so the service refuses it. The new password stays filled in
    // for the second attempt.
    rig.controller.setProperty("resetCode", QStringLiteral("000000"));
    rig.controller.setProperty("newPassword", QStringLiteral("brand-new-1"));
    awaitTask(rig.controller.reset());
    EXPECT_EQ(rig.controller.mode(), AuthMode::PasswordReset);
    EXPECT_EQ(rig.controller.message(), QStringLiteral("验证码错误或已过期。"));

    // The families file reset codes under different purposes. An empty result for "forget" means
    // the legacy one was used, so the test works with either.
    const QString code = rig.service.lastCode(QStringLiteral("ada@orvexdeck.example"), QStringLiteral("forget")).isEmpty()
        ? rig.service.lastCode(QStringLiteral("ada@orvexdeck.example"), QStringLiteral("password_reset"))
        : rig.service.lastCode(QStringLiteral("ada@orvexdeck.example"), QStringLiteral("forget"));
    rig.controller.setProperty("resetCode", code);
    awaitTask(rig.controller.reset());
    EXPECT_EQ(rig.controller.mode(), AuthMode::Login);
    EXPECT_EQ(rig.controller.message(), QStringLiteral("密码已重置，请使用新密码登录。"));
    EXPECT_TRUE(rig.controller.messageIsSuccess());
    // Confirms the change in the service's own account data and not only in the message.
    EXPECT_EQ(rig.service.user(QStringLiteral("ada"))->password, QStringLiteral("brand-new-1"));
    // The texts of every form survive; switching the form clears the message.
    EXPECT_EQ(rig.controller.property("password").toString(), QStringLiteral("typed-in-login"));
    EXPECT_EQ(rig.controller.property("resetCode").toString(), code);
    rig.controller.selectMode(AuthMode::Register);
    EXPECT_TRUE(rig.controller.message().isEmpty());
}

TEST(LoginController, CodeRequestFailuresAndSocialButtons)
{
    LoginRig rig;
    rig.controller.selectMode(AuthMode::Register);
    awaitTask(rig.controller.sendVerificationCode()); // empty e-mail: the service's own message
    EXPECT_EQ(rig.controller.message(), QStringLiteral("请填写邮箱。"));
    // The sending flag must drop after a failure too, or the button could not be used again.
    EXPECT_FALSE(rig.controller.sendingCode());

    // A 200 whose body is not JSON raises a decoder error and not an AuthClientException. The
    // controller must still catch it and show some message; the wording is left open.
    rig.service.script("POST", QStringLiteral("/api/sso/verification-code"), 200, "not json", "text/plain");
    rig.service.script("POST", QStringLiteral("/api/auth/verification-code"), 200, "not json", "text/plain");
    rig.controller.setProperty("registerEmail", QStringLiteral("x@orvexdeck.example"));
    awaitTask(rig.controller.sendVerificationCode());
    EXPECT_FALSE(rig.controller.message().isEmpty());
    EXPECT_FALSE(rig.controller.messageIsSuccess());

    // From here on any recorded request would come from the social buttons, which may only show a
    // notice.
    rig.service.clearRequests();
    rig.controller.socialSignIn(QStringLiteral("wechat"));
    EXPECT_EQ(rig.controller.message(), QStringLiteral("微信登录即将开放，请先使用账号登录。"));
    rig.controller.socialSignIn(QStringLiteral("google"));
    EXPECT_EQ(rig.controller.message(), QStringLiteral("Google登录即将开放，请先使用账号登录。"));
    EXPECT_TRUE(rig.service.requests().isEmpty());
}

// Network failures carry specific codes, so their text must not be replaced by the generic
// sentence.
TEST(LoginController, UnreachableServiceShowsTheNetworkMessage)
{
    LoginRig rig;
    // The account address points at a closed loopback port, so the connection is refused at once
    // and the 20 s limit plays no part.
    AuthHttpClient unreachable(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort())),
                               orvexApiHttpClient(rig.service.baseUrl()), 20s);
    // Replaces the rig's backend before submit(), keeping its store and collecting sessions in the
    // same list, so the check for no session still holds.
    rig.controller.setBackend(&unreachable, rig.store, [&](AuthClientSession session) { rig.sessions.push_back(session); });
    rig.typeLogin(QStringLiteral("ada"), QStringLiteral("pa55-word"));
    awaitTask(rig.controller.submit());
    EXPECT_TRUE(rig.sessions.empty());
    EXPECT_FALSE(rig.controller.message().isEmpty());
    // Only the difference from the generic sentence is checked; the exact network text is pinned
    // in the client tests.
    EXPECT_NE(rig.controller.message(), kUnavailable);
}

} // namespace
