// The phone's sign-in rules on the desktop's sign-in controller, against the loopback
// account service with the phone's secure store: the validation table, the trimmed
// requests, the code requests, the messages and their colour, the stored records, the
// reset, and results that arrive after the screen is gone.
#include "auth/login/auth_mode.h"
#include "auth/store/secure_auth_local_store.h"

#include "support/await_task.h"
#include "support/login_controller_rig.h"
#include "support/stub_auth_api.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>
#include <QJsonObject>
#include <qcoro/qcorotimer.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Rig = LoginControllerRig;
// Shown in place of the service's own words when its answer carries no error code, or one of the
// general codes listed in the message test.
const QString kUnavailable = QStringLiteral("账号服务暂时不可用，请稍后重试。");

// Sets the controller's inputs by property name. A misspelt name does not fail here: Qt would add
// it as a dynamic property and leave the real input empty. The map is sorted, so the inputs are
// set in the order of their names, not as written.
void fill(OrvexLoginController &controller, const QMap<QString, QString> &texts)
{
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        controller.setProperty(it.key().toLatin1().constData(), it.value());
}

// A body that is not a JSON object gives an empty one, so its fields read as empty strings and the
// comparisons fail instead of crashing.
QJsonObject bodyOf(const FakeAccountService::Recorded &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Each row of the table runs on a rig of its own and expects either the refusal text and no
// request, or exactly one request to the form's path.
TEST(MobileAuth, EachFormIsCheckedBeforeItsRequest)
{
    struct Case {
        int mode;
        QMap<QString, QString> texts;
        QString refusal; // empty: the request goes out
        // Where the request would go. It is filled in for refused rows too, to check that nothing
        // arrived there.
        QString path;
    };
    const QString login = QStringLiteral("/api/sso/login");
    const QString reg = QStringLiteral("/api/sso/register");
    const QString reset = QStringLiteral("/api/sso/password-reset");
    // Complete forms that pass the checks. The refused rows change one field of them, so the
    // refusal can only be about that field.
    const QMap<QString, QString> fullRegister{{"registerUsername", "neo"}, {"registerEmail", "neo@orvexdeck.example"},
                                              {"registerCode", "123456"}, {"password", "12345678"}};
    const QMap<QString, QString> fullReset{{"resetEmail", "ada@orvexdeck.example"}, {"resetCode", "123456"},
                                           {"newPassword", "12345678"}};
    // Takes the map by value, so the complete form stays as it is and the row gets a changed copy.
    auto with = [](QMap<QString, QString> texts, const QString &key, const QString &value) {
        texts[key] = value;
        return texts;
    };
    // Names, addresses and codes count as missing when they hold only white space, but a password
    // is measured as typed: a single space will do for signing in, while "123 567" has 7 units
    // with its space and falls short of the 8 a new password needs.
    const std::vector<Case> cases{
        {AuthMode::Login, {{"account", " \t"}, {"password", "x"}}, "请输入邮箱或用户名。", login},
        {AuthMode::Login, {{"account", "ada"}, {"password", ""}}, "请输入密码。", login},
        {AuthMode::Login, {{"account", "ada"}, {"password", " "}}, "", login},
        {AuthMode::Register, with(fullRegister, "registerUsername", "  "), "请输入用户名。", reg},
        {AuthMode::Register, with(fullRegister, "registerEmail", ""), "请输入邮箱。", reg},
        {AuthMode::Register, with(fullRegister, "registerCode", " "), "请输入验证码。", reg},
        {AuthMode::Register, with(fullRegister, "password", "1234567"), "密码至少需要 8 位。", reg},
        {AuthMode::Register, with(fullRegister, "password", "123 567"), "密码至少需要 8 位。", reg},
        {AuthMode::Register, fullRegister, "", reg},
        // Eight UTF-16 code units: four characters outside the basic plane.
        {AuthMode::Register, with(fullRegister, "password", QString::fromUtf8("😀😀😀😀")), "", reg},
        {AuthMode::PasswordReset, with(fullReset, "resetEmail", " "), "请输入注册邮箱。", reset},
        {AuthMode::PasswordReset, with(fullReset, "resetCode", ""), "请输入验证码。", reset},
        {AuthMode::PasswordReset, with(fullReset, "newPassword", "1234567"), "新密码至少需要 8 位。", reset},
        {AuthMode::PasswordReset, fullReset, "", reset},
    };
    for (const Case &c : cases) {
        Rig rig(Rig::Kind::Phone);
        rig.controller.selectMode(c.mode);
        fill(rig.controller, c.texts);
        // The reset has an entry point of its own; signing in and registering share submit().
        // Waiting for the task puts the checks after the answer, not just after the request.
        awaitTask(c.mode == AuthMode::PasswordReset ? rig.controller.reset() : rig.controller.submit());
        const std::string trace = QStringList(c.texts.values()).join(u'|').toStdString();
        if (c.refusal.isEmpty()) {
            // Only the sending counts here. The service never issued the code 123456 in this rig,
            // so the form may pass the checks and still be turned down there.
            EXPECT_EQ(rig.service.requestsTo(c.path).size(), 1) << trace;
            EXPECT_NE(rig.controller.message(), QStringLiteral("请输入密码。")) << trace;
        } else {
            EXPECT_EQ(rig.controller.message(), c.refusal) << trace;
            // A refusal from the form's own check is shown as an error, not in the success colour.
            EXPECT_FALSE(rig.controller.messageIsSuccess());
            EXPECT_TRUE(rig.service.requestsTo(c.path).isEmpty()) << trace;
        }
        // Holds on both paths; a controller left busy after a refusal would lock the form.
        EXPECT_FALSE(rig.controller.busy());
    }
}

// Registers with padding in every field and reads the recorded request, then signs in with a
// padded name on a second rig.
TEST(MobileAuth, NamesEmailsAndCodesGoOutTrimmedPasswordsAsTyped)
{
    Rig rig(Rig::Kind::Phone);
    rig.controller.selectMode(AuthMode::Register);
    fill(rig.controller, {{"registerEmail", "  neo@orvexdeck.example "}});
    awaitTask(rig.controller.sendVerificationCode());
    // The code is looked up under the address without its spaces, so finding one already shows
    // that the code request was trimmed.
    const QString code = rig.service.lastCode(QStringLiteral("neo@orvexdeck.example"), QStringLiteral("register"));
    ASSERT_FALSE(code.isEmpty());
    // The padding includes a tab, as trimming has to take off any white space, not just blanks.
    fill(rig.controller, {{"registerUsername", " neo\t"}, {"registerCode", " " + code + " "}, {"password", " pass word "}});
    awaitTask(rig.controller.submit());
    ASSERT_EQ(rig.sessions.size(), 1u);
    const QJsonObject body = bodyOf(rig.service.requestsTo(QStringLiteral("/api/sso/register")).first());
    // The form's e-mail travels as `account` and its user name as `name`.
    EXPECT_EQ(body.value("account").toString(), QStringLiteral("neo@orvexdeck.example"));
    EXPECT_EQ(body.value("name").toString(), QStringLiteral("neo"));
    EXPECT_EQ(body.value("code").toString(), code);
    // All 11 characters arrive, outer spaces included. A trimmed password would be a different
    // one, and the user could not sign in with what was typed.
    EXPECT_EQ(body.value("password").toString(), QStringLiteral(" pass word "));

    // Signing in with the padded name finds the account; the password is as typed.
    Rig again(Rig::Kind::Phone);
    again.typeLogin(QStringLiteral("  ada "), QStringLiteral("pa55-word"));
    awaitTask(again.controller.submit());
    ASSERT_EQ(again.sessions.size(), 1u);
    EXPECT_EQ(bodyOf(again.service.requestsTo(QStringLiteral("/api/sso/login")).first()).value("account").toString(),
              QStringLiteral("ada"));
}

// For both forms that ask for a code: first a blank address, then a service that never answers, to
// look at the state while a request runs, then one that answers.
TEST(MobileAuth, CodeRequestsNeedAnEmailRunOneAtATimeAndReportInGreen)
{
    for (const int mode : {int(AuthMode::Register), int(AuthMode::PasswordReset)}) {
        Rig rig(Rig::Kind::Phone);
        rig.controller.selectMode(mode);
        // The two forms keep separate addresses, and the code request uses the one of the current
        // mode.
        const char *email = mode == AuthMode::Register ? "registerEmail" : "resetEmail";
        rig.controller.setProperty(email, QStringLiteral("   "));
        awaitTask(rig.controller.sendVerificationCode());
        EXPECT_EQ(rig.controller.message(), QStringLiteral("请先输入邮箱。"));
        EXPECT_FALSE(rig.controller.messageIsSuccess());
        EXPECT_TRUE(rig.service.requestsTo(QStringLiteral("/api/sso/verification-code")).isEmpty());

        // The rest of the form has to pass its checks, or submitPrimary() below would be refused
        // and the controller would never turn busy.
        if (mode == AuthMode::Register)
            fill(rig.controller, {{"registerUsername", "neo"}, {"registerCode", "1"}, {"password", "12345678"}});
        else
            fill(rig.controller, {{"resetCode", "1"}, {"newPassword", "12345678"}});
        rig.controller.setProperty(email, QStringLiteral("ada@orvexdeck.example"));
        // Keeps the first request running, so the second sendCode() surely meets it.
        rig.service.setNeverAnswer(true);
        rig.controller.sendCode();
        EXPECT_TRUE(rig.controller.sendingCode());
        // Starting a request removes the refusal that the blank address left behind.
        EXPECT_TRUE(rig.controller.message().isEmpty());
        rig.controller.sendCode(); // dropped while one runs
        // A submit does not look at the code request, nor the code request at a submit.
        rig.controller.submitPrimary();
        EXPECT_TRUE(rig.controller.busy());
        ASSERT_TRUE(spinUntil([&] { return rig.service.requestsTo(QStringLiteral("/api/sso/verification-code")).size() >= 1; }));
        // The wait above ends with the first request. A second one, had it been sent, gets this
        // time to arrive before the exact count.
        QTest::qWait(100);
        EXPECT_EQ(rig.service.requestsTo(QStringLiteral("/api/sso/verification-code")).size(), 1);

        // The request on the first rig never ends, so the successful one needs a rig of its own.
        Rig answered(Rig::Kind::Phone);
        answered.controller.selectMode(mode);
        answered.controller.setProperty(email, QStringLiteral("ada@orvexdeck.example"));
        awaitTask(answered.controller.sendVerificationCode());
        EXPECT_EQ(answered.controller.message(), QStringLiteral("验证码已发送，请检查邮箱。"));
        EXPECT_TRUE(answered.controller.messageIsSuccess());
        EXPECT_FALSE(answered.controller.sendingCode());
    }
}

// Checks which service messages are shown as they are, which are replaced, and which appear in the
// success colour.
TEST(MobileAuth, ServiceMessagesAndTheirColour)
{
    struct Case {
        QByteArray body;
        QString shown;
        bool green;
    };
    // The first four have no error code or a general one, so their text is replaced and never
    // seen. The other three show the service's words. The last two are green although the answer
    // is a 400; they open with the same words as the messages for a sent code and a finished
    // reset.
    const std::vector<Case> cases{
        {R"({"message":"内部细节"})", kUnavailable, false},
        {R"({"error":"auth_unavailable","message":"x"})", kUnavailable, false},
        {R"({"error":"server_error","message":"数据库错误"})", kUnavailable, false},
        {R"({"error":"bad_request","message":"x"})", kUnavailable, false},
        {R"({"error":"invalid_credentials","message":"账号或密码错误。"})", QStringLiteral("账号或密码错误。"), false},
        {R"({"error":"too_many","message":"验证码已发送，请稍后再试。"})", QStringLiteral("验证码已发送，请稍后再试。"), true},
        {R"({"error":"locked","message":"密码已重置过，请联系客服。"})", QStringLiteral("密码已重置过，请联系客服。"), true},
    };
    for (const Case &c : cases) {
        Rig rig(Rig::Kind::Phone);
        // The status is 400 throughout, so the differences in the results come from the bodies.
        rig.service.script("POST", QStringLiteral("/api/sso/login"), 400, c.body);
        rig.typeLogin(QStringLiteral("ada"), QStringLiteral("pa55-word"));
        awaitTask(rig.controller.submit());
        EXPECT_EQ(rig.controller.message(), c.shown) << c.body.toStdString();
        EXPECT_EQ(rig.controller.messageIsSuccess(), c.green) << c.body.toStdString();
        // None of these answers may lead to a sign-in, the green ones included.
        EXPECT_TRUE(rig.sessions.empty());
        // Inputs and switches keep their values after a failure.
        EXPECT_EQ(rig.controller.property("account").toString(), QStringLiteral("ada"));
        EXPECT_EQ(rig.controller.property("password").toString(), QStringLiteral("pa55-word"));
    }
    Rig offline(Rig::Kind::Phone);
    offline.controller.selectMode(AuthMode::Register);
    // An answer that is not JSON has no message to show. The user must still be told something, in
    // the error colour.
    offline.service.script("POST", QStringLiteral("/api/sso/verification-code"), 500, "not json", "text/plain");
    offline.controller.setProperty("registerEmail", QStringLiteral("neo@orvexdeck.example"));
    awaitTask(offline.controller.sendVerificationCode());
    EXPECT_FALSE(offline.controller.message().isEmpty());
    EXPECT_FALSE(offline.controller.messageIsSuccess());
}

// Runs the four combinations of the two switches and reads the record back from the store after
// each sign-in.
TEST(MobileAuth, SignInStoresTheChosenRecordInTheSecureStoreOnly)
{
    struct Case {
        bool rememberMe;
        bool keepSignedIn;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{false, false}, Case{true, true}}) {
        Rig rig(Rig::Kind::Phone);
        rig.typeLogin(QStringLiteral(" ada@orvexdeck.example "), QStringLiteral("pa55-word"));
        rig.choose(c.rememberMe, c.keepSignedIn);
        awaitTask(rig.controller.submit());
        ASSERT_EQ(rig.sessions.size(), 1u);
        const AuthLocalPrefs prefs = rig.stored();
        EXPECT_EQ(prefs.rememberMe, c.rememberMe);
        // The switches act on separate parts: account and password follow `rememberMe`, the token
        // follows `keepSignedIn`. With only the second one set, the record has a token and two
        // empty strings. The account is stored without the spaces it was typed with.
        EXPECT_EQ(prefs.account, c.rememberMe ? QStringLiteral("ada@orvexdeck.example") : QString());
        EXPECT_EQ(prefs.password, c.rememberMe ? QStringLiteral("pa55-word") : QString());
        EXPECT_EQ(prefs.keepSignedIn, c.keepSignedIn);
        // The stored token is the one of the session just handed out; without the switch there is
        // no token at all, rather than an empty one.
        EXPECT_EQ(prefs.token, c.keepSignedIn ? std::optional(rig.sessions[0].token) : std::nullopt);
        // One keychain item holds the whole record; no file is written.
        EXPECT_EQ(rig.keychain->items.keys(), QStringList{QString::fromLatin1(SecureAuthLocalStore::kItem)});
        EXPECT_TRUE(QDir(rig.dir.path()).isEmpty());
    }
}

// Two separate rigs: a registration with both switches on, and a sign-in whose keychain refuses to
// work.
TEST(MobileAuth, RegistrationStoresNothingAndAFailingStoreDropsTheSave)
{
    Rig registering(Rig::Kind::Phone);
    registering.controller.selectMode(AuthMode::Register);
    // Both switches are on, so a registration that saved like a sign-in does would leave an item
    // in the keychain.
    registering.choose(true, true);
    fill(registering.controller, {{"registerEmail", "neo@orvexdeck.example"}});
    awaitTask(registering.controller.sendVerificationCode());
    fill(registering.controller,
         {{"registerUsername", "neo"},
          {"registerCode", registering.service.lastCode(QStringLiteral("neo@orvexdeck.example"), QStringLiteral("register"))},
          {"password", "12345678"}});
    awaitTask(registering.controller.submit());
    ASSERT_EQ(registering.sessions.size(), 1u);
    EXPECT_TRUE(registering.keychain->items.isEmpty());

    Rig locked(Rig::Kind::Phone);
    // Has to be set before the sign-in, as the record is saved in the course of submit().
    locked.keychain->failing = true;
    locked.choose(true, true);
    locked.typeLogin(QStringLiteral("ada"), QStringLiteral("pa55-word"));
    awaitTask(locked.controller.submit());
    // A store that fails does not stop the sign-in: the session is handed out all the same.
    ASSERT_EQ(locked.sessions.size(), 1u);
    EXPECT_TRUE(locked.keychain->items.isEmpty());
    // The password must not end up in a file as a substitute for the keychain.
    EXPECT_TRUE(QDir(locked.dir.path()).isEmpty());
    // The lost save is not reported to the user.
    EXPECT_TRUE(locked.controller.message().isEmpty());
}

// Fills the login form first, then resets another account's password, so that anything the reset
// does to the login inputs would show.
TEST(MobileAuth, AResetReturnsToLoginInGreenAndKeepsEveryInput)
{
    Rig rig(Rig::Kind::Phone);
    rig.typeLogin(QStringLiteral("someone"), QStringLiteral("old-typed"));
    rig.controller.selectMode(AuthMode::PasswordReset);
    fill(rig.controller, {{"resetEmail", "ada@orvexdeck.example"}});
    awaitTask(rig.controller.sendVerificationCode());
    // Codes are filed by address and purpose; the one for a reset goes under "forget", not under
    // "register".
    const QString code = rig.service.lastCode(QStringLiteral("ada@orvexdeck.example"), QStringLiteral("forget"));
    fill(rig.controller, {{"resetCode", code}, {"newPassword", "new-pa55-word"}});
    awaitTask(rig.controller.reset());
    // The controller changes the mode by itself after a reset, and its message has to outlast that
    // change, although a mode change by the user clears it.
    EXPECT_EQ(rig.controller.mode(), int(AuthMode::Login));
    EXPECT_EQ(rig.controller.message(), QStringLiteral("密码已重置，请使用新密码登录。"));
    EXPECT_TRUE(rig.controller.messageIsSuccess());
    // The login form keeps its own text; the address used for the reset is not copied into it.
    EXPECT_EQ(rig.controller.property("account").toString(), QStringLiteral("someone"));
    EXPECT_EQ(rig.controller.property("password").toString(), QStringLiteral("old-typed"));
    EXPECT_EQ(rig.controller.property("resetEmail").toString(), QStringLiteral("ada@orvexdeck.example"));
    // The new password has really reached the service, so the green message is more than a change
    // on the screen.
    EXPECT_EQ(rig.service.user(QStringLiteral("ada"))->password, QStringLiteral("new-pa55-word"));
    // A mode change clears the message and keeps texts and switches.
    rig.choose(true, false);
    rig.controller.selectMode(AuthMode::Register);
    EXPECT_TRUE(rig.controller.message().isEmpty());
    EXPECT_EQ(rig.controller.property("password").toString(), QStringLiteral("old-typed"));
    EXPECT_TRUE(rig.controller.property("rememberMe").toBool());
}

// A client whose answers arrive a little later than the screen is closed.
class LateAuthApi : public StubAuthApi {
public:
    // Accepts any name and password after 150 ms. With a sign-in that cannot fail, a missing
    // session can only mean that the controller dropped the result.
    QCoro::Task<AuthClientSession> login(QString, QString) override
    {
        co_await QCoro::sleepFor(150ms);
        co_return AuthClientSession{QStringLiteral("tok-late"), AppUser{}, std::nullopt};
    }
    // Succeeds as late as the sign-in does, and without a value.
    QCoro::Task<> sendVerificationCode(QString) override { co_await QCoro::sleepFor(150ms); }
};

// Starts a sign-in and a code request, destroys the controller while both are running, and waits
// until their answers have come. The controller is built by hand, as it has to end in the middle
// of the test.
TEST(MobileAuth, ResultsAfterTheScreenIsGoneChangeNothing)
{
    // Client, keychain, store and counter are declared outside the block, so they outlive the
    // controller and the calls still running can use them.
    LateAuthApi api;
    auto keychain = std::make_shared<InMemorySecureStorage>();
    auto store = std::make_shared<SecureAuthLocalStore>(keychain);
    int signedIn = 0;
    {
        OrvexLoginController controller;
        // The callback counts into the outer variable, which is still there to be read if a late
        // answer were to call it.
        controller.setBackend(&api, store, [&](AuthClientSession) { ++signedIn; });
        controller.setPrimeWebSession([](std::optional<QString>) {});
        controller.setPhoneRules(true);
        controller.setProperty("account", QStringLiteral("ada"));
        controller.setProperty("password", QStringLiteral("pa55-word"));
        // With both switches on, a late sign-in would also write to the keychain, so the empty
        // keychain below says something.
        controller.setProperty("rememberMe", true);
        controller.setProperty("keepSignedIn", true);
        // This and sendCode() below only start their calls and return, which leaves both running
        // when the block ends.
        controller.submitPrimary();
        controller.selectMode(AuthMode::Register);
        controller.setProperty("registerEmail", QStringLiteral("neo@orvexdeck.example"));
        controller.sendCode();
        // Changing to the register form did not stop the sign-in; both calls are under way at the
        // moment the controller goes.
        EXPECT_TRUE(controller.busy());
        EXPECT_TRUE(controller.sendingCode());
    }
    // Well beyond the 150 ms of the two answers, with the event loop running, so both have arrived
    // before the checks.
    QTest::qWait(400);
    EXPECT_EQ(signedIn, 0);
    EXPECT_TRUE(keychain->items.isEmpty());
}

} // namespace
