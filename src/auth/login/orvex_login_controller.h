#pragma once

#include "auth/client/app_user.h"
#include "auth/client/auth_api.h"
#include "auth/login/auth_mode.h"
#include "auth/store/auth_local_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <exception>
#include <memory>
#include <optional>

#include "auth/account_session.h"

// The state and requests of the sign-in screen: eight texts shared by the three
// forms, the two login choices, and the running flags. The view only draws it.
// Requests run on the UI thread; a result arriving after the screen is gone is dropped.
class OrvexLoginController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The root that hands over the account client and the login store and takes the session.
    Q_PROPERTY(AccountSession *appState READ appState WRITE setAppState NOTIFY appStateChanged)

    Q_PROPERTY(int mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString account MEMBER account_ NOTIFY textsChanged)
    Q_PROPERTY(QString registerEmail MEMBER registerEmail_ NOTIFY textsChanged)
    Q_PROPERTY(QString registerUsername MEMBER registerUsername_ NOTIFY textsChanged)
    Q_PROPERTY(QString registerCode MEMBER registerCode_ NOTIFY textsChanged)
    Q_PROPERTY(QString password MEMBER password_ NOTIFY textsChanged)
    Q_PROPERTY(QString resetEmail MEMBER resetEmail_ NOTIFY textsChanged)
    Q_PROPERTY(QString resetCode MEMBER resetCode_ NOTIFY textsChanged)
    Q_PROPERTY(QString newPassword MEMBER newPassword_ NOTIFY textsChanged)
    Q_PROPERTY(bool rememberMe MEMBER rememberMe_ NOTIFY choicesChanged)
    Q_PROPERTY(bool keepSignedIn MEMBER keepSignedIn_ NOTIFY choicesChanged)
    Q_PROPERTY(bool passwordHidden MEMBER passwordHidden_ NOTIFY choicesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY runningChanged)
    Q_PROPERTY(bool sendingCode READ sendingCode NOTIFY runningChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageIsSuccess READ messageIsSuccess NOTIFY messageChanged)
    // The phone's rules: each form is checked before its request, names, e-mails and
    // codes go out trimmed, a code needs an e-mail first, and a text is green exactly
    // when it reports a code sent or a password reset.
    Q_PROPERTY(bool phoneRules READ phoneRules WRITE setPhoneRules NOTIFY rulesChanged)

public:
    // Starts a session with the login store's choices; the caller receives it.
    using SignedIn = std::function<void(AuthClientSession)>;
    // Primes the embedded web views' sign-in; never awaited by the screen.
    using PrimeWebSession = std::function<void(std::optional<QString> webSessionUrl)>;

    explicit OrvexLoginController(QObject *parent = nullptr);
    ~OrvexLoginController() override;

    // Wiring without a root (tests and other hosts).
    void setBackend(AuthApi *api, std::shared_ptr<AuthLocalStore> loginStore, SignedIn onSignedIn);
    void setPrimeWebSession(PrimeWebSession prime) { primeWebSession_ = std::move(prime); }
    // The initial texts and choices the root passes.
    void setInitialValues(QString account, QString password, bool rememberMe, bool keepSignedIn);

    AccountSession *appState() const { return appState_; }
    void setAppState(AccountSession *state);

    int mode() const { return mode_; }
    bool busy() const { return busy_; }
    bool sendingCode() const { return sendingCode_; }
    QString message() const { return message_; }
    bool messageIsSuccess() const { return messageIsSuccess_; }
    bool phoneRules() const { return phoneRules_; }
    void setPhoneRules(bool phone);

    Q_INVOKABLE void selectMode(int mode);
    // The primary button: sign in / register, or reset the password.
    Q_INVOKABLE void submitPrimary();
    // The code button of the current form.
    Q_INVOKABLE void sendCode();
    // provider: "wechat" or "google".
    Q_INVOKABLE void socialSignIn(const QString &provider);
    Q_INVOKABLE void togglePasswordHidden();

    // The requests themselves, awaitable for tests.
    QCoro::Task<> submit();
    QCoro::Task<> reset();
    QCoro::Task<> sendVerificationCode();

Q_SIGNALS:
    void appStateChanged();
    void modeChanged();
    void textsChanged();
    void choicesChanged();
    void runningChanged();
    void messageChanged();
    void rulesChanged();

private:
    QCoro::Task<> saveStoredLogin(const AuthClientSession &session);
    void showFailure(std::exception_ptr failure, const QString &fallback);
    void setMessage(QString message, bool success);
    void setBusy(bool busy);
    void setSendingCode(bool sending);
    // Under the phone's rules: the form's first broken rule is shown; true when one was.
    bool refusedByFormRules();
    // A name, e-mail or code as the request takes it (trimmed under the phone's rules).
    QString requestText(const QString &typed) const;

    QPointer<AccountSession> appState_;
    AuthApi *api_ = nullptr;
    std::shared_ptr<AuthLocalStore> loginStore_;
    SignedIn onSignedIn_;
    PrimeWebSession primeWebSession_;

    int mode_ = AuthMode::Login;
    QString account_;
    QString registerEmail_;
    QString registerUsername_;
    QString registerCode_;
    QString password_;
    QString resetEmail_;
    QString resetCode_;
    QString newPassword_;
    bool rememberMe_ = false;
    bool keepSignedIn_ = false;
    bool passwordHidden_ = true;
    bool busy_ = false;
    bool sendingCode_ = false;
    QString message_;
    bool messageIsSuccess_ = false;
    bool phoneRules_ = false;
};
