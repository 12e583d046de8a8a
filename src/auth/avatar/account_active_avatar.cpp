#include "auth/avatar/account_active_avatar.h"

#include "auth/avatar/account_avatar_cache.h"

AccountActiveAvatar::AccountActiveAvatar(QObject *parent) : AccountActiveAvatar(AccountAvatarCache::instance(), parent) {}

AccountActiveAvatar::AccountActiveAvatar(AccountAvatarCache *cache, QObject *parent) : QObject(parent), cache_(cache)
{
    if (cache_)
        connect(cache_, &AccountAvatarCache::activeKeyChanged, this, &AccountActiveAvatar::follow);
    follow();
}

void AccountActiveAvatar::follow()
{
    AvatarHolder *holder = cache_ ? cache_->activeValue() : nullptr;
    if (holder != holder_) {
        if (holder_)
            disconnect(holder_, nullptr, this, nullptr);
        holder_ = holder;
        if (holder_)
            connect(holder_, &AvatarHolder::changed, this, &AccountActiveAvatar::changed);
    }
    emit changed();
}

bool AccountActiveAvatar::hasImage() const { return holder_ && holder_->hasImage(); }

QByteArray AccountActiveAvatar::bytes() const { return holder_ ? holder_->bytes() : QByteArray(); }
