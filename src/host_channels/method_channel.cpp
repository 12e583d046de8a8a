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
