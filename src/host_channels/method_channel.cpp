/*
 * Keeps two separate tables of handlers by channel name, one for calls to the host and one for
 * calls to the application. A call looks up its handler, copies it and awaits its answer; without
 * an entry it answers at once with a missing-handler result.
 */
#include "host_channels/method_channel.h"

void MethodChannelRegistry::setHandler(const QString &channel, Handler handler)
{
    handlers_.insert(channel, std::move(handler));
}

QCoro::Task<MethodCallResult> MethodChannelRegistry::invoke(const QString &channel, const QString &method,
                                                            const QVariant &arguments) const
{
    const auto it = handlers_.constFind(channel);
    if (it == handlers_.constEnd())
        co_return MethodCallResult::missingHandler();
    // Copy the handler: it may be replaced while the call is in flight.
    const Handler handler = it.value();
    co_return co_await handler(method, arguments);
}

quint64 MethodChannelRegistry::setApplicationHandler(const QString &channel, Handler handler)
{
    // Numbers start at 1 and are not reused. If one owner gets 1 and a second then gets 2 for the
    // same channel, removing with 1 leaves the second handler in place.
    const quint64 installation = nextInstallation_++;
    applicationHandlers_.insert(channel, ApplicationHandler{installation, std::move(handler)});
    return installation;
}

void MethodChannelRegistry::removeApplicationHandler(const QString &channel, quint64 installation)
{
    const auto it = applicationHandlers_.constFind(channel);
    if (it != applicationHandlers_.constEnd() && it->installation == installation)
        applicationHandlers_.erase(it);
}

QCoro::Task<MethodCallResult> MethodChannelRegistry::invokeApplication(const QString &channel, const QString &method,
                                                                       const QVariant &arguments) const
{
    const auto it = applicationHandlers_.constFind(channel);
    if (it == applicationHandlers_.constEnd())
        co_return MethodCallResult::missingHandler();
    // The handler may remove its own entry while it runs; the copy keeps it alive until the
    // answer.
    const Handler handler = it->handler;
    co_return co_await handler(method, arguments);
}
