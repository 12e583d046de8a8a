#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AccountAvatarCache;
class AvatarHolder;

// The signed-in account's picture for views outside the account's own (the agent's user
// messages): it follows the cache's active account and that account's avatar, and has
// none while nobody is signed in or the account has no picture.
class AccountActiveAvatar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
    Q_PROPERTY(QByteArray bytes READ bytes NOTIFY changed)

public:
    // The application's cache unless another is given.
    explicit AccountActiveAvatar(QObject *parent = nullptr);
    AccountActiveAvatar(AccountAvatarCache *cache, QObject *parent);

    bool hasImage() const;
    QByteArray bytes() const;

Q_SIGNALS:
    void changed();

private:
    void follow();

    QPointer<AccountAvatarCache> cache_;
    QPointer<AvatarHolder> holder_;
};
