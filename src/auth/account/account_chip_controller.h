#pragma once

#include "auth/avatar/account_avatar_cache.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "auth/account_session.h"

// The account chip's avatar and name: listens to the avatar-cache holder of the
// account's key (the e-mail, or the token when there is none), loads it again when
// the key changes, and keeps the name the account window renamed the user to.
class AccountChipController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AccountSession *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY keyChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY keyChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY nameChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY nameChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY nameChanged)
    Q_PROPERTY(QString cacheKey READ cacheKey NOTIFY keyChanged)
    Q_PROPERTY(QByteArray avatar READ avatar NOTIFY avatarChanged)
    Q_PROPERTY(bool hasAvatar READ hasAvatar NOTIFY avatarChanged)

public:
    explicit AccountChipController(QObject *parent = nullptr);
    ~AccountChipController() override;

    // Without a root: the client and cache used for loading (tests, other hosts).
    void setBackend(AuthApi *api, AccountAvatarCache *cache);

    AccountSession *appState() const { return appState_; }
    void setAppState(AccountSession *state);
    QString token() const { return token_; }
    void setToken(const QString &token);
    QString email() const { return email_; }
    void setEmail(const QString &email);
    QString displayName() const { return displayName_; }
    void setDisplayName(const QString &name);

    QString shownName() const { return nameOverride_.isEmpty() ? displayName_ : nameOverride_; }
    QString initial() const;
    QString cacheKey() const;
    QByteArray avatar() const { return holder_ ? holder_->bytes() : QByteArray(); }
    bool hasAvatar() const { return holder_ && holder_->hasImage(); }

    // From the account window: a new avatar goes to the cache (every view of the key
    // changes with it); a new user name replaces the given one for the chip's life.
    Q_INVOKABLE void avatarReplaced(const QByteArray &png);
    Q_INVOKABLE void usernameReplaced(const QString &username);

Q_SIGNALS:
    void appStateChanged();
    void keyChanged();
    void nameChanged();
    void avatarChanged();

private:
    void attach();

    QPointer<AccountSession> appState_;
    AuthApi *api_ = nullptr;
    AccountAvatarCache *cache_ = nullptr;
    QPointer<AvatarHolder> holder_;
    QMetaObject::Connection holderConnection_;
    QString attachedKey_;
    bool attached_ = false;
    QString token_;
    QString email_;
    QString displayName_;
    QString nameOverride_;
};
