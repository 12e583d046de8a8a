/*
 * Ties an account's cached picture and its name to a QML view. A change of session, token or
 * e-mail is stored and signalled, and from the first deferred attach() on it also attaches again:
 * attach() follows the cache's holder for the current key and starts a load into the cache. The
 * picture is read from that holder, so a replacement goes to the cache and not to a copy here. The
 * name takes no part in this, because it is not in the key.
 */
#include "auth/account/account_chip_controller.h"

#include "auth/account/account_identity.h"
#include "auth/account_session.h"

#include <QTimer>

AccountChipController::AccountChipController(QObject *parent) : QObject(parent)
{
    // Attach once the view has set every input, not once per input.
    QTimer::singleShot(0, this, [this] { attach(); });
}

AccountChipController::~AccountChipController()
{
    QObject::disconnect(holderConnection_);
}

void AccountChipController::setBackend(AuthApi *api, AccountAvatarCache *cache)
{
    api_ = api;
    cache_ = cache;
}

void AccountChipController::setAppState(AccountSession *state)
{
    if (appState_ == state)
        return;
    appState_ = state;
    if (state)
        setBackend(state->authClient(), AccountAvatarCache::instance());
    Q_EMIT appStateChanged();
    if (attached_)
        attach();
}

void AccountChipController::setToken(const QString &token)
{
    if (token_ == token)
        return;
    token_ = token;
    Q_EMIT keyChanged();
    if (attached_)
        attach();
}

void AccountChipController::setEmail(const QString &email)
{
    if (email_ == email)
        return;
    email_ = email;
    Q_EMIT keyChanged();
    if (attached_)
        attach();
}

void AccountChipController::setDisplayName(const QString &name)
{
    if (displayName_ == name)
        return;
    displayName_ = name;
    Q_EMIT nameChanged();
}

QString AccountChipController::initial() const { return AccountIdentity::initialOf(shownName()); }

QString AccountChipController::cacheKey() const { return AccountIdentity::cacheKey(email_, token_); }

void AccountChipController::attach()
{
    // Set even without a cache, so that a session or key given later attaches at once; the
    // constructor's timer fires only once.
    attached_ = true;
    if (!cache_)
        return;
    const QString key = cacheKey();
    // With an e-mail set, a new token leaves the key the same, so the picture is not loaded again.
    if (holder_ && key == attachedKey_)
        return;
    QObject::disconnect(holderConnection_);
    attachedKey_ = key;
    holder_ = cache_->valueFor(key);
    holderConnection_ = connect(holder_, &AvatarHolder::changed, this, &AccountChipController::avatarChanged);
    Q_EMIT avatarChanged();
    if (!api_ || key.isEmpty())
        return;
    AuthApi *api = api_;
    const QString token = token_;
    auto fetch = [api, token]() -> QCoro::Task<std::optional<QByteArray>> {
        auto request = api->getAvatar(token);
        co_return co_await std::move(request);
    };
    // Captures nothing and takes its arguments by value, so the coroutine frame owns them after
    // attach() has returned.
    auto run = [](AccountAvatarCache *cache, QString key, AccountAvatarCache::Fetch fetch) -> QCoro::Task<> {
        try {
            auto load = cache->load(std::move(key), std::move(fetch));
            co_await std::move(load);
        } catch (...) {
            // The chip shows what the cache holds, or the initial.
        }
    };
    run(cache_, key, fetch);
}

void AccountChipController::avatarReplaced(const QByteArray &png)
{
    if (cache_ && !png.isEmpty())
        cache_->update(cacheKey(), png);
}

void AccountChipController::usernameReplaced(const QString &username)
{
    // An empty name lifts the override and shows displayName_ again.
    nameOverride_ = username;
    Q_EMIT nameChanged();
}
