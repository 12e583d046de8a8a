/*
 * Runs the requests behind the account window and the phone's account pages, and turns their
 * outcomes into properties, signals and toasts. A call from QML that needs a request starts a
 * coroutine and returns without waiting; once the request is answered, the coroutine checks that
 * the controller still exists before it writes the result and signals. The edit dialogs share one
 * state, published through setDialogState(), and the bio and rename requests end in
 * applyUserUpdate(). A loaded user record takes precedence over the values the owner gave, and
 * phoneRules_ selects the checks, the wording and where a failure appears.
 */
#include "auth/account/account_window_controller.h"

#include "auth/account/account_edit_rules.h"
#include "auth/account/account_identity.h"
#include "auth/account_session.h"
#include "auth/avatar/avatar_picker.h"
#include "auth/client/auth_client_exception.h"
#include "network/orvex_app_version.h"
#include "ui/controls/orvex_toast_tone.h"
#include "ui/feedback/orvex_toasts.h"
#include "updates/app_update_checker.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Also the bio dialog's fallback, on the phone as well as the desktop.
const QString kUpdateFailed = QStringLiteral("更新失败，请稍后重试。");

// What the desktop window and the phone pages say when a request fails without the
// service's own message.
struct AccountFailureTexts {
    QString rename;
    QString codeRequest;
    QString passwordChange;
};
const AccountFailureTexts &failureTexts(bool phone)
{
    static const AccountFailureTexts desktop{kUpdateFailed, QStringLiteral("发送失败，请稍后重试。"),
                                             QStringLiteral("修改失败，请稍后重试。")};
    static const AccountFailureTexts mobile{QStringLiteral("用户名更新失败，请稍后重试。"),
                                            QStringLiteral("验证码发送失败，请稍后重试。"),
                                            QStringLiteral("密码修改失败，请稍后重试。")};
    return phone ? mobile : desktop;
}

} // namespace

AccountWindowController::AccountWindowController(QObject *parent)
    : QObject(parent)
    , updateChecker_([](QString version) -> QCoro::Task<AppUpdateCheckResult> {
        // The checker is a local of the coroutine, so it lives in the frame until the awaited run
        // has finished and is closed only after that.
        AppUpdateChecker checker;
        auto run = checker.run(std::move(version));
        AppUpdateCheckResult result = co_await std::move(run);
        checker.close();
        co_return result;
    })
{
}

AccountWindowController::~AccountWindowController() = default;

void AccountWindowController::setAppState(AccountSession *state)
{
    if (appState_ == state)
        return;
    appState_ = state;
    if (state) {
        api_ = state->authClient();
        // The opener holds a weak pointer, so a link opened after the session object is gone does
        // nothing.
        QPointer<AccountSession> root(state);
        openUrl_ = [root](const QUrl &url) {
            if (root)
                root->openWebAddress(url);
        };
    }
    Q_EMIT inputsChanged();
}

void AccountWindowController::setAvatar(const QByteArray &avatar)
{
    if (avatar_ == avatar)
        return;
    avatar_ = avatar;
    Q_EMIT avatarChanged();
}

QVariantMap AccountWindowController::givenUser() const
{
    return givenUser_ ? appUserVariant(*givenUser_) : QVariantMap();
}

void AccountWindowController::setGivenUser(const QVariantMap &user)
{
    // An empty map means that no record is known, which lets shownName() and shownEmail() fall
    // back to the separately given values.
    givenUser_ = user.isEmpty() ? std::nullopt : appUserFromVariant(user);
    Q_EMIT userChanged();
}

QString AccountWindowController::shownName() const
{
    // The choice goes by which record exists, not by whether its name is filled: a loaded user
    // with an empty name shows an empty name, not the given one. shownEmail() follows the same
    // order.
    return user_ ? user_->username : givenUser_ ? givenUser_->username : givenName_;
}

QString AccountWindowController::shownEmail() const
{
    return user_ ? user_->email : givenUser_ ? givenUser_->email : givenEmail_;
}

QString AccountWindowController::initial() const { return AccountIdentity::initialOf(shownName()); }

QString AccountWindowController::createdDate() const
{
    return user_ ? AccountIdentity::localDate(user_->createdAt)
        : givenUser_ ? AccountIdentity::localDate(givenUser_->createdAt) : QString();
}

// Only the loaded record supplies the id; with just a given record this stays empty, unlike
// createdDate().
QString AccountWindowController::shortId() const { return user_ ? AccountIdentity::shortId(user_->id) : QString(); }

QString AccountWindowController::appVersion() const { return orvexAppVersion(); }

void AccountWindowController::loadUser() { loadUserTask(); }

QCoro::Task<> AccountWindowController::loadUserTask()
{
    if (!api_)
        co_return;
    // The coroutine frame holds a plain pointer to the controller, which may be destroyed during
    // the await. This guard sits in the frame itself and turns null then, so it must be tested
    // before any member is touched after a co_await.
    QPointer<AccountWindowController> self(this);
    try {
        auto request = api_->currentUser(token_);
        AuthClientSession session = co_await std::move(request);
        if (!self)
            co_return;
        replaceUser(std::move(session.user));
    } catch (...) {
        // The window keeps showing the given name and e-mail.
    }
}

void AccountWindowController::replaceUser(AppUser user)
{
    // Stored before the signals go out, so that handlers reading the properties already get the
    // new record.
    user_ = std::move(user);
    Q_EMIT userChanged();
    Q_EMIT userReplaced(appUserVariant(*user_));
}

void AccountWindowController::loadAvatar() { loadAvatarTask(); }

QCoro::Task<> AccountWindowController::loadAvatarTask()
{
    if (!api_)
        co_return;
    QPointer<AccountWindowController> self(this);
    try {
        auto request = api_->getAvatar(token_);
        const std::optional<QByteArray> png = co_await std::move(request);
        // A successful answer without a picture clears the shown one; a failed request throws
        // before this line and leaves it alone.
        if (self)
            setAvatar(png.value_or(QByteArray()));
    } catch (...) {
        // The initial stays.
    }
}

void AccountWindowController::changeAvatarFromFile(const QUrl &file)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    changeAvatarTask([path]() -> QCoro::Task<std::optional<QByteArray>> { co_return readPickedImageFile(path); });
}

QCoro::Task<> AccountWindowController::changeAvatarTask(AvatarChooser choose)
{
    if (avatarUploading_ || !api_)
        co_return;
    QPointer<AccountWindowController> self(this);
    auto pick = pickAvatarPng(std::move(choose));
    const std::optional<QByteArray> png = co_await std::move(pick);
    if (!png || !self)
        co_return;
    // Raised only after a picture was chosen, so a cancelled choice never shows as an upload.
    avatarUploading_ = true;
    Q_EMIT avatarChanged();
    try {
        auto upload = api_->setAvatar(token_, *png);
        co_await std::move(upload);
        if (self) {
            // Assigned directly because setAvatar() stays silent for equal bytes, while here the
            // signal goes out in any case.
            avatar_ = *png;
            Q_EMIT avatarChanged();
            Q_EMIT avatarReplaced(*png);
            if (phoneRules_)
                showOrvexToast(QStringLiteral("头像已更新"), OrvexToastTone::Success);
        }
    } catch (const AuthClientException &failure) {
        // The desktop window keeps the old picture without a message; the phone says why.
        if (self && phoneRules_)
            showOrvexToast(failure.message(), OrvexToastTone::Error);
    } catch (...) {
        if (self && phoneRules_)
            showOrvexToast(QStringLiteral("头像更新失败，请稍后重试。"), OrvexToastTone::Error);
    }
    // Success and both kinds of failure meet here, so the busy flag is lowered whichever way the
    // upload ended.
    if (self) {
        avatarUploading_ = false;
        Q_EMIT avatarChanged();
    }
}

void AccountWindowController::copyEmail()
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(shownEmail());
    showOrvexToast(QStringLiteral("邮箱已复制"), OrvexToastTone::Success);
}

void AccountWindowController::checkForUpdates() { checkForUpdatesTask(); }

QCoro::Task<> AccountWindowController::checkForUpdatesTask()
{
    if (checkingUpdate_)
        co_return;
    QPointer<AccountWindowController> self(this);
    checkingUpdate_ = true;
    updateStatus_.clear();
    Q_EMIT updateCheckChanged();
    AppUpdateCheckResult result;
    if (updateChecker_) {
        try {
            auto check = updateChecker_(orvexAppVersion());
            result = co_await std::move(check);
        } catch (...) {
            // An exception becomes an ordinary failed result, so the code below has one path for
            // ending the check and setting the text.
            result = AppUpdateCheckResult::failed();
        }
    }
    if (!self)
        co_return;
    checkingUpdate_ = false;
    // Emptied for every other outcome, so openFoundUpdate() cannot open the find of an earlier
    // check.
    foundUpdate_ = result.status == AppUpdateCheckStatus::updateAvailable ? result.info : std::nullopt;
    switch (result.status) {
    case AppUpdateCheckStatus::upToDate: updateStatus_ = QStringLiteral("当前已是最新版本"); break;
    case AppUpdateCheckStatus::updateAvailable:
        updateStatus_ = QStringLiteral("发现新版本 ") + (result.info ? result.info->version : QString());
        break;
    case AppUpdateCheckStatus::failed: updateStatus_ = QStringLiteral("暂时无法检查更新，请稍后重试"); break;
    }
    Q_EMIT updateCheckChanged();
}

void AccountWindowController::openFoundUpdate()
{
    // StrictMode makes a malformed address an invalid QUrl, where the default mode would try to
    // correct it.
    if (foundUpdate_ && openUrl_)
        openUrl_(QUrl(foundUpdate_->url, QUrl::StrictMode));
}

QString AccountWindowController::mobileUsernameError(const QString &text)
{
    return checkMobileUsername(text).value_or(QString());
}

void AccountWindowController::beginDialog()
{
    // The two code flags have no signal of their own; the dialogChanged from setDialogState()
    // announces them, so they must be set before that call.
    codeSent_ = false;
    sendingCode_ = false;
    setDialogState(false, QString(), QString());
}

// Replaces all three values at once. A caller that wants to keep the notice passes dialogNotice_
// back in; the parameter is a copy, so moving it into the member is harmless.
void AccountWindowController::setDialogState(bool saving, QString error, QString notice)
{
    dialogSaving_ = saving;
    dialogError_ = std::move(error);
    dialogNotice_ = std::move(notice);
    Q_EMIT dialogChanged();
}

void AccountWindowController::saveBio(const QString &text) { saveBioTask(text); }

QCoro::Task<> AccountWindowController::saveBioTask(QString text)
{
    if (dialogSaving_ || !api_)
        co_return;
    // Compared with the loaded user's bio, which is empty until a record arrives: blank text then
    // counts as unchanged and closes the dialog without a request.
    switch (checkBioEdit(text, bio())) {
    case BioEdit::Unchanged: Q_EMIT dialogFinished(false); co_return;
    case BioEdit::TooLong:
        setDialogState(false, QStringLiteral("简介最多 200 字——表情等特殊符号会占用更多字数。"), dialogNotice_);
        co_return;
    case BioEdit::Send: break;
    }
    // applyUserUpdate() runs at once up to its first suspension, so dialogSaving_ is already set
    // when control returns to the event loop and a second press meets the guard above.
    auto update = applyUserUpdate(api_->updateBio(token_, text.trimmed()), QStringLiteral("简介已更新"), false);
    co_await std::move(update);
}

void AccountWindowController::saveUsername(const QString &text) { saveUsernameTask(text); }

QCoro::Task<> AccountWindowController::saveUsernameTask(QString text)
{
    if (!api_)
        co_return;
    // The phone checked the name in its own way and has no busy state for it.
    if (phoneRules_) {
        auto update = applyUserUpdate(api_->updateUsername(token_, text.trimmed()), QStringLiteral("用户名已更新"), true);
        co_await std::move(update);
        co_return;
    }
    if (dialogSaving_)
        co_return;
    // Compared with the name on display, which is the given one until the user has loaded.
    const UsernameEdit check = checkUsernameEdit(text, shownName());
    if (check.unchanged) {
        Q_EMIT dialogFinished(false);
        co_return;
    }
    if (check.error) {
        setDialogState(false, *check.error, dialogNotice_);
        co_return;
    }
    auto update = applyUserUpdate(api_->updateUsername(token_, text.trimmed()), QStringLiteral("用户名已更新"), true);
    co_await std::move(update);
}

// The shared end of the bio and rename requests. It marks the dialog busy, awaits the request and
// then either stores the returned user and finishes the dialog, or leaves the dialog open with the
// error. The flag `renamed` adds the usernameReplaced signal and selects the rename fallback text.
QCoro::Task<> AccountWindowController::applyUserUpdate(QCoro::Task<AppUser> request, QString toast, bool renamed)
{
    QPointer<AccountWindowController> self(this);
    setDialogState(true, QString(), dialogNotice_);
    QString error;
    try {
        AppUser updated = co_await std::move(request);
        if (!self)
            co_return;
        replaceUser(std::move(updated));
        // Sends the name from the service's record, not the typed text, so replaceUser() has to
        // come first.
        if (renamed)
            Q_EMIT usernameReplaced(user_->username);
        // Cleared before dialogFinished goes out, so its handlers find the dialog idle and without
        // an old message.
        setDialogState(false, QString(), QString());
        finishDialogWith(toast);
        co_return;
    } catch (const AuthClientException &failure) {
        // The service's own message wins; the fixed texts below serve only for other kinds of
        // failure.
        error = failure.message();
    } catch (...) {
        error = renamed ? failureTexts(phoneRules_).rename : kUpdateFailed;
    }
    if (!self)
        co_return;
    setDialogState(false, error, dialogNotice_);
    // The phone renames without a dialog: the failure is a toast.
    if (phoneRules_)
        showOrvexToast(error, OrvexToastTone::Error);
}

void AccountWindowController::sendPasswordCode() { sendPasswordCodeTask(); }

QCoro::Task<> AccountWindowController::sendPasswordCodeTask()
{
    // Refused while a code is on its way or a save is running.
    if (sendingCode_ || dialogSaving_ || !api_)
        co_return;
    QPointer<AccountWindowController> self(this);
    sendingCode_ = true;
    setDialogState(false, QString(), dialogNotice_);
    // Kept as a copy because the shown e-mail can change during the await, when a user record
    // loads; the confirmation must name the address the code was requested for.
    const QString email = shownEmail();
    QString error;
    // Success has its own flag, so it is not inferred from an empty error text.
    bool sent = false;
    try {
        auto request = api_->sendPasswordResetCode(email);
        co_await std::move(request);
        sent = true;
    } catch (const AuthClientException &failure) {
        error = failure.message();
    } catch (...) {
        error = failureTexts(phoneRules_).codeRequest;
    }
    if (!self)
        co_return;
    sendingCode_ = false;
    // The phone gets a signal and a toast and its notice is cleared, while the desktop dialog
    // shows the confirmation as its notice line.
    if (sent && phoneRules_) {
        codeSent_ = true;
        setDialogState(false, QString(), QString());
        Q_EMIT passwordCodeSent();
        showOrvexToast(QStringLiteral("验证码已发送到 ") + email, OrvexToastTone::Success);
    } else if (sent) {
        codeSent_ = true;
        setDialogState(false, QString(), QStringLiteral("验证码已发送至 ") + email + QStringLiteral("。"));
    } else {
        // codeSent_ and the notice stay as they were, so a failed second request does not hide
        // that an earlier code went out.
        setDialogState(false, error, dialogNotice_);
    }
}

void AccountWindowController::changePassword(const QString &code, const QString &password, const QString &confirmation)
{
    changePasswordTask(code, password, confirmation);
}

QCoro::Task<> AccountWindowController::changePasswordTask(QString code, QString password, QString confirmation)
{
    if (dialogSaving_ || !api_)
        co_return;
    // The two checks differ in how they count characters and in the message about the code; their
    // order is the same.
    const auto check = phoneRules_ ? checkMobilePasswordChange(code, password, confirmation)
                                   : checkPasswordChange(code, password, confirmation);
    if (const auto &error = check) {
        setDialogState(false, *error, dialogNotice_);
        co_return;
    }
    QPointer<AccountWindowController> self(this);
    setDialogState(true, QString(), dialogNotice_);
    QString error;
    try {
        // The code is trimmed because the check counted it trimmed; the password goes out exactly
        // as typed, as it was checked.
        auto request = api_->resetPassword(shownEmail(), code.trimmed(), password);
        co_await std::move(request);
        if (!self)
            co_return;
        setDialogState(false, QString(), QString());
        // The phone's account page confirms once it has kept the new password.
        if (phoneRules_)
            Q_EMIT dialogFinished(true);
        else
            finishDialogWith(QStringLiteral("密码已修改"));
        co_return;
    } catch (const AuthClientException &failure) {
        error = failure.message();
    } catch (...) {
        error = failureTexts(phoneRules_).passwordChange;
    }
    // No dialogFinished here, so the dialog is not told to close and the user can correct the
    // input and try again.
    if (self)
        setDialogState(false, error, dialogNotice_);
}

void AccountWindowController::finishDialogWith(const QString &toast)
{
    // Signalled before the toast, so directly connected handlers have closed the dialog by the
    // time the message is shown.
    Q_EMIT dialogFinished(true);
    showOrvexToast(toast, OrvexToastTone::Success);
}
