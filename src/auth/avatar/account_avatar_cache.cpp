#include "auth/avatar/account_avatar_cache.h"

#include "auth/avatar/avatar_image_limits.h"
#include "common/app_paths.h"
#include "common/atomic_json_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void AvatarHolder::set(std::optional<QByteArray> value)
{
    if (value == value_)
        return;
    value_ = std::move(value);
    Q_EMIT changed();
}

AccountAvatarCache::AccountAvatarCache(QString folder, QObject *parent)
    : QObject(parent)
    , folder_(std::move(folder))
{
}

AccountAvatarCache::~AccountAvatarCache() = default;

AccountAvatarCache *AccountAvatarCache::instance()
{
    static auto *cache =
        new AccountAvatarCache(QDir(OrvexPaths::applicationSupportDir()).filePath(QStringLiteral("avatars")));
    return cache;
}

QString AccountAvatarCache::keyFor(const AuthClientSession &session)
{
    return session.user.email.isEmpty() ? session.token : session.user.email;
}

AvatarHolder *AccountAvatarCache::valueFor(const QString &key)
{
    AvatarHolder *&holder = values_[key];
    if (!holder)
        holder = new AvatarHolder(this);
    return holder;
}

QString AccountAvatarCache::diskPathFor(const QString &key) const
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(folder_).filePath(QStringLiteral("avatar_") + QString::fromLatin1(digest.left(24))
                                  + QStringLiteral(".png"));
}

QCoro::Task<std::optional<QByteArray>> AccountAvatarCache::load(QString key, Fetch fetch)
{
    AvatarHolder *holder = valueFor(key);
    if (holder->hasImage() || revalidated_.contains(key))
        co_return std::optional<QByteArray>(holder->value());

    std::shared_ptr<PendingLoad> pending = loads_.value(key);
    if (!pending) {
        pending = std::make_shared<PendingLoad>();
        loads_.insert(key, pending);
        runLoad(key, std::move(fetch), pending);
    }
    co_return co_await PendingLoad::wait(pending);
}

QCoro::Task<> AccountAvatarCache::runLoad(QString key, Fetch fetch, std::shared_ptr<PendingLoad> pending)
{
    QPointer<AccountAvatarCache> self(this);
    QPointer<AvatarHolder> holder = valueFor(key);
    if (const auto copy = readDiskCopy(key); copy && !holder->hasImage())
        holder->set(*copy);

    std::optional<QByteArray> fetched;
    try {
        fetched = co_await fetch();
    } catch (...) {
        if (self && self->loads_.value(key) == pending)
            self->loads_.remove(key);
        pending->fail(std::current_exception());
        co_return;
    }
    // Oversized bytes (or a picture declaring an enormous size) are not kept.
    if (fetched && !AvatarImageLimits::serviceBytesFit(*fetched))
        fetched.reset();
    if (!self || !holder) {
        pending->succeed(fetched);
        co_return;
    }
    self->revalidated_.insert(key);
    if (fetched) {
        holder->set(*fetched);
        self->writeDiskCopy(key, *fetched);
    }
    if (self->loads_.value(key) == pending)
        self->loads_.remove(key);
    pending->succeed(fetched ? fetched : holder->value());
}

void AccountAvatarCache::update(const QString &key, const QByteArray &bytes)
{
    revalidated_.insert(key);
    valueFor(key)->set(bytes);
    writeDiskCopy(key, bytes);
}

void AccountAvatarCache::setActiveKey(std::optional<QString> key)
{
    if (key == activeKey_)
        return;
    activeKey_ = std::move(key);
    Q_EMIT activeKeyChanged();
}

AvatarHolder *AccountAvatarCache::activeValue()
{
    return activeKey_ ? valueFor(*activeKey_) : nullptr;
}

std::optional<QByteArray> AccountAvatarCache::readDiskCopy(const QString &key) const
{
    // Writes are synchronous on this thread, so a read never meets a half-written copy.
    const QString path = diskPathFor(key);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0 || info.size() > AvatarImageLimits::kMaxServiceBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || !AvatarImageLimits::serviceBytesFit(bytes))
        return std::nullopt;
    return bytes;
}

void AccountAvatarCache::writeDiskCopy(const QString &key, const QByteArray &bytes) const
{
    // Failures are dropped: the copy only speeds up the next start.
    AtomicJsonFile::saveBytes(diskPathFor(key), bytes);
}

namespace {
QCoro::Task<> loadIgnoringFailures(QCoro::Task<std::optional<QByteArray>> load)
{
    try {
        co_await std::move(load);
    } catch (...) {
        // The account chip shows the initial until a later load succeeds.
    }
}
} // namespace

void prefetchAccountAvatar(AccountAvatarCache &cache, const AuthClientSession &session, AuthApi &client)
{
    const QString key = AccountAvatarCache::keyFor(session);
    cache.setActiveKey(key);
    AuthApi *api = &client;
    const QString token = session.token;
    loadIgnoringFailures(cache.load(key, [api, token] { return api->getAvatar(token); }));
}
