#pragma once

#include "auth/client/app_user.h"
#include "auth/client/auth_api.h"
#include "common/shared_outcome.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// One account's avatar bytes, or none; views redraw when it changes.
class AvatarHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by AccountAvatarCache")
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
    Q_PROPERTY(QByteArray bytes READ bytes NOTIFY changed)

public:
    using QObject::QObject;

    const std::optional<QByteArray> &value() const { return value_; }
    bool hasImage() const { return value_.has_value(); }
    QByteArray bytes() const { return value_.value_or(QByteArray()); }
    void set(std::optional<QByteArray> value);

Q_SIGNALS:
    void changed();

private:
    std::optional<QByteArray> value_;
};

// The process-wide avatar cache: shows an avatar at once from the disk copy of the
// last run and refreshes it from the service once per run. Loads of one key are
// merged; nothing is ever evicted.
class AccountAvatarCache : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<std::optional<QByteArray>>()>;

    // folder: where the disk copies live ("avatars" in the application-support folder).
    explicit AccountAvatarCache(QString folder, QObject *parent = nullptr);
    ~AccountAvatarCache() override;

    static AccountAvatarCache *instance();

    // The e-mail address, or the session token when the e-mail is empty.
    static QString keyFor(const AuthClientSession &session);

    AvatarHolder *valueFor(const QString &key);
    // The key's avatar: from memory when known this run, else the disk copy at once
    // and then the service's answer (fetch); a failing fetch fails the load.
    QCoro::Task<std::optional<QByteArray>> load(QString key, Fetch fetch);
    // The user uploaded a new avatar.
    void update(const QString &key, const QByteArray &bytes);

    const std::optional<QString> &activeKey() const { return activeKey_; }
    void setActiveKey(std::optional<QString> key);
    // The holder of the active key, or none without an active key.
    AvatarHolder *activeValue();

    // "avatar_" + 24 hex digits of the key's SHA-256 + ".png" in the folder.
    QString diskPathFor(const QString &key) const;

Q_SIGNALS:
    void activeKeyChanged();

private:
    using PendingLoad = SharedOutcome<std::optional<QByteArray>>;

    QCoro::Task<> runLoad(QString key, Fetch fetch, std::shared_ptr<PendingLoad> pending);
    std::optional<QByteArray> readDiskCopy(const QString &key) const;
    void writeDiskCopy(const QString &key, const QByteArray &bytes) const;

    QString folder_;
    QHash<QString, AvatarHolder *> values_;
    QHash<QString, std::shared_ptr<PendingLoad>> loads_;
    QSet<QString> revalidated_;
    std::optional<QString> activeKey_;
};

// After a sign-in: the session's account becomes the active one and its avatar is
// loaded through the client (a cosmetic prefetch: failures are ignored).
void prefetchAccountAvatar(AccountAvatarCache &cache, const AuthClientSession &session, AuthApi &client);
