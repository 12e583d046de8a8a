#include "auth/login/orvex_login_controller.h"

#include "auth/account_session.h"
#include "auth/client/auth_client_exception.h"
#include "auth/login/auth_display_message.h"
#include "auth/login/auth_form_rules.h"
#include "auth/web_session/web_session_primer.h"

namespace {

const QString kCodeSentMessage = QStringLiteral("验证码已发送，请检查邮箱。");
const QString kCodeFailedMessage = QStringLiteral("验证码发送失败，请稍后重试。");
const QString kPasswordResetMessage = QStringLiteral("密码已重置，请使用新密码登录。");
const QString kSocialPendingSuffix = QStringLiteral("登录即将开放，请先使用账号登录。");
const QString kEmailFirstMessage = QStringLiteral("请先输入邮箱。");

} // namespace

OrvexLoginController::OrvexLoginController(QObject *parent)
    : QObject(parent)
    , primeWebSession_([](std::optional<QString> url) { startWebSessionPriming(std::move(url)); })
{
}

OrvexLoginController::~OrvexLoginController() = default;

void OrvexLoginController::setBackend(AuthApi *api, std::shared_ptr<AuthLocalStore> loginStore, SignedIn onSignedIn)
{
    api_ = api;
    loginStore_ = std::move(loginStore);
    onSignedIn_ = std::move(onSignedIn);
}

void OrvexLoginController::setInitialValues(QString account, QString password, bool rememberMe, bool keepSignedIn)
{
    account_ = std::move(account);
    password_ = std::move(password);
    rememberMe_ = rememberMe;
    keepSignedIn_ = keepSignedIn;
    Q_EMIT textsChanged();
    Q_EMIT choicesChanged();
}

void OrvexLoginController::setAppState(AccountSession *state)
{
    if (appState_ == state)
        return;
    appState_ = state;
    if (state) {
        QPointer<AccountSession> root(state);
        setBackend(state->authClient(), state->loginStore(), [root](AuthClientSession session) {
            if (root)
                root->signInCompleted(std::move(session));
        });
        const AuthLocalPrefs &prefs = state->localPrefs();
        setInitialValues(prefs.account, prefs.password, prefs.rememberMe, prefs.keepSignedIn);
    }
    Q_EMIT appStateChanged();
}

void OrvexLoginController::setPhoneRules(bool phone)
{
    if (phoneRules_ == phone)
        return;
    phoneRules_ = phone;
    Q_EMIT rulesChanged();
}

QString OrvexLoginController::requestText(const QString &typed) const
{
    return phoneRules_ ? typed.trimmed() : typed;
}

bool OrvexLoginController::refusedByFormRules()
{
    if (!phoneRules_)
        return false;
    const std::optional<QString> problem = authFormProblem(
        mode_, AuthFormTexts{account_, password_, registerUsername_, registerEmail_, registerCode_, resetEmail_,
                             resetCode_, newPassword_});
    if (!problem)
        return false;
    setMessage(*problem, false);
    return true;
}

void OrvexLoginController::selectMode(int mode)
{
    if (mode < AuthMode::Login || mode > AuthMode::PasswordReset)
        return;
    mode_ = mode;
    setMessage(QString(), false);
    Q_EMIT modeChanged();
}

void OrvexLoginController::submitPrimary()
{
    if (mode_ == AuthMode::PasswordReset)
        reset();
    else
        submit();
}

void OrvexLoginController::sendCode() { sendVerificationCode(); }

void OrvexLoginController::socialSignIn(const QString &provider)
{
    const QString name = provider == u"wechat" ? QStringLiteral("微信") : QStringLiteral("Google");
    setMessage(name + kSocialPendingSuffix, false);
}

void OrvexLoginController::togglePasswordHidden()
{
    passwordHidden_ = !passwordHidden_;
    Q_EMIT choicesChanged();
}

QCoro::Task<> OrvexLoginController::submit()
{
    if (busy_ || !api_ || refusedByFormRules())
        co_return;
    QPointer<OrvexLoginController> self(this);
    setBusy(true);
    setMessage(QString(), false);
    const bool loginMode = mode_ == AuthMode::Login;
    try {
        AuthClientSession session;
        if (loginMode) {
            auto request = api_->login(requestText(account_), password_);
            session = co_await std::move(request);
        } else {
            auto request = api_->registerAccount(requestText(registerEmail_), requestText(registerUsername_),
                                                 password_, requestText(registerCode_));
            session = co_await std::move(request);
        }
        if (!self)
            co_return;
        if (loginMode) {
            auto save = saveStoredLogin(session);
            co_await std::move(save);
            if (!self)
                co_return;
        }
        if (primeWebSession_)
            primeWebSession_(session.webSessionUrl);
        // The root replaces this screen when it takes the session: settle first.
        setBusy(false);
        if (onSignedIn_)
            onSignedIn_(std::move(session));
        co_return;
    } catch (...) {
        if (self)
            showFailure(std::current_exception(), QString::fromUtf16(kAuthServiceUnavailableMessage));
    }
    if (self)
        setBusy(false);
}

QCoro::Task<> OrvexLoginController::saveStoredLogin(const AuthClientSession &session)
{
    if (!loginStore_)
        co_return;
    AuthLocalPrefs prefs;
    prefs.rememberMe = rememberMe_;
    prefs.account = rememberMe_ ? account_.trimmed() : QString();
    prefs.password = rememberMe_ ? password_ : QString();
    prefs.keepSignedIn = keepSignedIn_;
    if (keepSignedIn_)
        prefs.token = session.token;
    // The store reports no failure: a lost write only means the next start asks again.
    auto store = loginStore_;
    auto save = store->save(std::move(prefs));
    co_await std::move(save);
}

QCoro::Task<> OrvexLoginController::reset()
{
    if (busy_ || !api_ || refusedByFormRules())
        co_return;
    QPointer<OrvexLoginController> self(this);
    setBusy(true);
    setMessage(QString(), false);
    try {
        auto request = api_->resetPassword(requestText(resetEmail_), requestText(resetCode_), newPassword_);
        co_await std::move(request);
        if (self) {
            mode_ = AuthMode::Login;
            Q_EMIT modeChanged();
            setMessage(kPasswordResetMessage, true);
        }
    } catch (...) {
        if (self)
            showFailure(std::current_exception(), QString::fromUtf16(kAuthServiceUnavailableMessage));
    }
    if (self)
        setBusy(false);
}

QCoro::Task<> OrvexLoginController::sendVerificationCode()
{
    if (sendingCode_ || !api_)
        co_return;
    const bool resetting = mode_ == AuthMode::PasswordReset;
    const QString email = requestText(resetting ? resetEmail_ : registerEmail_);
    if (phoneRules_ && email.isEmpty()) {
        setMessage(kEmailFirstMessage, false);
        co_return;
    }
    QPointer<OrvexLoginController> self(this);
    setSendingCode(true);
    setMessage(QString(), false);
    try {
        if (resetting) {
            auto request = api_->sendPasswordResetCode(email);
            co_await std::move(request);
        } else {
            auto request = api_->sendVerificationCode(email);
            co_await std::move(request);
        }
        if (self)
            setMessage(kCodeSentMessage, true);
    } catch (...) {
        if (self)
            showFailure(std::current_exception(), kCodeFailedMessage);
    }
    if (self)
        setSendingCode(false);
}

// A failed request leaves the service's own message for its codes on the screen, and
// `fallback` for anything else (the service unreachable, an unexpected answer).
void OrvexLoginController::showFailure(std::exception_ptr failure, const QString &fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthClientException &error) {
        setMessage(authDisplayMessage(error), false);
    } catch (...) {
        setMessage(fallback, false);
    }
}

void OrvexLoginController::setMessage(QString message, bool success)
{
    if (phoneRules_)
        success = authMessageReportsSuccess(message);
    if (message_ == message && messageIsSuccess_ == success)
        return;
    message_ = std::move(message);
    messageIsSuccess_ = success;
    Q_EMIT messageChanged();
}

void OrvexLoginController::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    Q_EMIT runningChanged();
}

void OrvexLoginController::setSendingCode(bool sending)
{
    if (sendingCode_ == sending)
        return;
    sendingCode_ = sending;
    Q_EMIT runningChanged();
}
