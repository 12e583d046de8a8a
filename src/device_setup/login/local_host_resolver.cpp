/*
 * Caches this machine's addresses and swaps a host that is one of them for the loopback address.
 * The async methods first await ensureLoaded(), which lets one load run at a time and makes other
 * callers wait for loadEnded; resolve() itself only reads the cache. A load writes into a shared
 * LoadState, so one that is given up can still finish without touching the resolver.
 */
#include "device_setup/login/local_host_resolver.h"

#include "common/signal_await.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QPointer>
#include <qcoro/qcorotimer.h>

#include <memory>

namespace {
constexpr qint64 kFreshAfterSuccessMs = 2000;
constexpr qint64 kRetryAfterFailureMs = 600;
constexpr int kLoadLimitMs = 1000;
const QString kLoopbackHost = QStringLiteral("127.0.0.1");

QCoro::Task<QSet<QString>> loadOwnAddresses() { co_return LocalHostResolver::listOwnAddresses(); }

struct LoadState {
    std::optional<QSet<QString>> result;
    bool done = false;
};

QCoro::Task<> runLoad(LocalHostResolver::Loader loader, std::shared_ptr<LoadState> state)
{
    try {
        state->result = co_await loader();
    } catch (...) {
        // A loader that throws leaves no result, which ensureLoaded() treats as a failed load.
        state->result.reset();
    }
    // Set last, because the waiting loop takes the result as final once it sees done.
    state->done = true;
}
} // namespace

LocalHostResolver::LocalHostResolver(Loader loader) : loader_(loader ? std::move(loader) : Loader(loadOwnAddresses)) {}

LocalHostResolver &LocalHostResolver::instance()
{
    static LocalHostResolver resolver;
    return resolver;
}

QSet<QString> LocalHostResolver::listOwnAddresses()
{
    QSet<QString> addresses;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.isLinkLocal())
            continue;
        QHostAddress plain(address);
        // toString() would append the scope id after a "%", and the text would then not equal a
        // plain host.
        plain.setScopeId(QString());
        addresses.insert(plain.toString());
    }
    return addresses;
}

bool LocalHostResolver::isFresh() const
{
    if (!addresses_ || !sinceLoadEnded_.isValid())
        return false;
    // After a failure the cache counts as fresh for 600 ms instead of 2000 ms, so the next try
    // comes sooner.
    return sinceLoadEnded_.elapsed() < (lastLoadFailed_ ? kRetryAfterFailureMs : kFreshAfterSuccessMs);
}

QCoro::Task<> LocalHostResolver::ensureLoaded()
{
    QPointer<LocalHostResolver> self(this);
    if (loading_) {
        co_await nextSignal(this, &LocalHostResolver::loadEnded);
        co_return;
    }
    if (isFresh())
        co_return;
    // Set before the load starts, so that calls made while it runs wait instead of starting
    // another.
    loading_ = true;
    // The load is abandoned after a second; a late answer is then dropped.
    auto state = std::make_shared<LoadState>();
    runLoad(loader_, state);
    QElapsedTimer waited;
    waited.start();
    while (!state->done && waited.elapsed() < kLoadLimitMs)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    // The resolver may have been destroyed during the sleeps; members must not be touched before
    // this check.
    if (!self)
        co_return;
    if (!state->done || !state->result) {
        // A failed load keeps the older addresses. With none, an empty set is stored, since
        // isFresh() needs a value to hold back the next try.
        if (!addresses_)
            addresses_ = QSet<QString>();
        lastLoadFailed_ = true;
    } else {
        addresses_ = std::move(state->result);
        lastLoadFailed_ = false;
    }
    sinceLoadEnded_.start();
    loading_ = false;
    // Emitted after the cache, timer and loading_ are up to date, because waiters go on from here
    // and read them.
    Q_EMIT loadEnded();
}

QString LocalHostResolver::resolve(const QString &host) const
{
    return addresses_ && addresses_->contains(host) ? kLoopbackHost : host;
}

QCoro::Task<QString> LocalHostResolver::resolveAsync(QString host)
{
    co_await ensureLoaded();
    co_return resolve(host);
}

QCoro::Task<QStringList> LocalHostResolver::resolveCandidatesAsync(QString host)
{
    co_await ensureLoaded();
    const QString resolved = resolve(host);
    QStringList candidates;
    const auto add = [&candidates](const QString &candidate) {
        if (!candidate.isEmpty() && !candidates.contains(candidate))
            candidates.append(candidate);
    };
    if (resolved == kLoopbackHost || host == kLoopbackHost)
        add(kLoopbackHost);
    // An own address gives loopback, then itself; a foreign host gives just itself; an empty host
    // gives an empty list.
    add(resolved);
    add(host);
    co_return candidates;
}
