#pragma once

#include "auth/client/app_user.h"
#include "auth/client/auth_api.h"
#include "updates/app_update_check_result.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "auth/account_session.h"

// The account window's state and requests: the loaded user, the avatar upload, the
// three edit dialogs, the e-mail copy and the about page's update check. Results that
// arrive after the window closed change nothing (the controller goes with the window).
// The phone's account and password pages run on it too (`phoneRules`): their failures
// become toasts or the page's error line in the phone's words, the phone's own checks
// come before a rename, and the code and password requests answer the page.
class AccountWindowController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AccountSession *appState READ appState WRITE setAppState NOTIFY inputsChanged)
    Q_PROPERTY(QString token MEMBER token_ NOTIFY inputsChanged)
    Q_PROPERTY(QString givenEmail MEMBER givenEmail_ NOTIFY inputsChanged)
    Q_PROPERTY(QString givenName MEMBER givenName_ NOTIFY inputsChanged)
    Q_PROPERTY(QByteArray avatar READ avatar WRITE setAvatar NOTIFY avatarChanged)
    Q_PROPERTY(bool phoneRules MEMBER phoneRules_ NOTIFY inputsChanged)
    // The phone: the user record the page was opened with (appUserVariant's map; empty
    // when none is known).
    Q_PROPERTY(QVariantMap givenUser READ givenUser WRITE setGivenUser NOTIFY userChanged)

    Q_PROPERTY(bool avatarUploading READ avatarUploading NOTIFY avatarChanged)
    Q_PROPERTY(bool userLoaded READ userLoaded NOTIFY userChanged)
    // A user record is known: loaded, or given.
    Q_PROPERTY(bool userKnown READ userKnown NOTIFY userChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY userChanged)
    Q_PROPERTY(QString shownEmail READ shownEmail NOTIFY userChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY userChanged)
    Q_PROPERTY(QString bio READ bio NOTIFY userChanged)
    Q_PROPERTY(QString createdDate READ createdDate NOTIFY userChanged)
    Q_PROPERTY(QString shortId READ shortId NOTIFY userChanged)

    Q_PROPERTY(bool checkingUpdate READ checkingUpdate NOTIFY updateCheckChanged)
    Q_PROPERTY(QString updateStatus READ updateStatus NOTIFY updateCheckChanged)
    Q_PROPERTY(bool hasFoundUpdate READ hasFoundUpdate NOTIFY updateCheckChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

    // The open edit dialog's state (one dialog at a time).
    Q_PROPERTY(bool dialogSaving READ dialogSaving NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogError READ dialogError NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogNotice READ dialogNotice NOTIFY dialogChanged)
    Q_PROPERTY(bool sendingCode READ sendingCode NOTIFY dialogChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY dialogChanged)

public:
    // The about page's check; by default a new AppUpdateChecker for each check.
    using UpdateChecker = std::function<QCoro::Task<AppUpdateCheckResult>(QString version)>;
    using UrlOpener = std::function<void(const QUrl &)>;
    using AvatarChooser = std::function<QCoro::Task<std::optional<QByteArray>>()>;

    explicit AccountWindowController(QObject *parent = nullptr);
    ~AccountWindowController() override;

    void setBackend(AuthApi *api) { api_ = api; }
    void setUpdateChecker(UpdateChecker checker) { updateChecker_ = std::move(checker); }
    void setUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

    AccountSession *appState() const { return appState_; }
    void setAppState(AccountSession *state);

    QByteArray avatar() const { return avatar_; }
    void setAvatar(const QByteArray &avatar);
    bool avatarUploading() const { return avatarUploading_; }
    bool userLoaded() const { return user_.has_value(); }
    bool userKnown() const { return user_.has_value() || givenUser_.has_value(); }
    QVariantMap givenUser() const;
    void setGivenUser(const QVariantMap &user);
    const std::optional<AppUser> &loadedUser() const { return user_; }
    QString shownName() const;
    QString shownEmail() const;
    QString initial() const;
    QString bio() const { return user_ ? user_->bio : QString(); }
    QString createdDate() const;
    QString shortId() const;
    bool checkingUpdate() const { return checkingUpdate_; }
    QString updateStatus() const { return updateStatus_; }
    bool hasFoundUpdate() const { return foundUpdate_.has_value(); }
    QString appVersion() const;
    bool dialogSaving() const { return dialogSaving_; }
    QString dialogError() const { return dialogError_; }
    QString dialogNotice() const { return dialogNotice_; }
    bool sendingCode() const { return sendingCode_; }
    bool codeSent() const { return codeSent_; }

    // Asks the service for the user once the window is built; failures are ignored.
    Q_INVOKABLE void loadUser();
    // Asks the service for the account's picture; failures keep the initial.
    Q_INVOKABLE void loadAvatar();
    // Uploads the picture in the chosen file (a local file URL).
    Q_INVOKABLE void changeAvatarFromFile(const QUrl &file);
    Q_INVOKABLE void copyEmail();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openFoundUpdate();
    // The phone's rename dialog: the refusal to show under the field, or "".
    Q_INVOKABLE static QString mobileUsernameError(const QString &text);
    // A dialog opens with a clean state.
    Q_INVOKABLE void beginDialog();
    Q_INVOKABLE void saveBio(const QString &text);
    Q_INVOKABLE void saveUsername(const QString &text);
    Q_INVOKABLE void sendPasswordCode();
    Q_INVOKABLE void changePassword(const QString &code, const QString &password, const QString &confirmation);

    // The requests themselves, awaitable for tests.
    QCoro::Task<> loadUserTask();
    QCoro::Task<> loadAvatarTask();
    QCoro::Task<> changeAvatarTask(AvatarChooser choose);
    QCoro::Task<> checkForUpdatesTask();
    QCoro::Task<> saveBioTask(QString text);
    QCoro::Task<> saveUsernameTask(QString text);
    QCoro::Task<> sendPasswordCodeTask();
    QCoro::Task<> changePasswordTask(QString code, QString password, QString confirmation);

Q_SIGNALS:
    void inputsChanged();
    void avatarChanged();
    void userChanged();
    void updateCheckChanged();
    void dialogChanged();
    // The owner's actions: a new avatar, a new user name.
    void avatarReplaced(const QByteArray &png);
    void usernameReplaced(const QString &username);
    // The service's user record replaced the shown one (loaded or renamed), as
    // appUserVariant's map.
    void userReplaced(const QVariantMap &user);
    // The service accepted a password-code request.
    void passwordCodeSent();
    // The open dialog is done: closed with a result (true) or without one (false).
    void dialogFinished(bool changed);

private:
    void setDialogState(bool saving, QString error, QString notice);
    // The bio and user-name dialogs: the updated user replaces the loaded one and the
    // dialog closes with the toast; a refusal stays in the dialog with its message.
    QCoro::Task<> applyUserUpdate(QCoro::Task<AppUser> request, QString toast, bool renamed);
    void finishDialogWith(const QString &toast);
    void replaceUser(AppUser user);

    QPointer<AccountSession> appState_;
    AuthApi *api_ = nullptr;
    UpdateChecker updateChecker_;
    UrlOpener openUrl_;
    QString token_;
    QString givenEmail_;
    QString givenName_;
    QByteArray avatar_;
    bool phoneRules_ = false;
    std::optional<AppUser> givenUser_;
    bool avatarUploading_ = false;
    std::optional<AppUser> user_;
    bool checkingUpdate_ = false;
    QString updateStatus_;
    std::optional<AppUpdateInfo> foundUpdate_;
    bool dialogSaving_ = false;
    QString dialogError_;
    QString dialogNotice_;
    bool sendingCode_ = false;
    bool codeSent_ = false;
};
