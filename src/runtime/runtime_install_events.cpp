/*
 * Queues events and wakes a waiting reader through one signal, which both push and close emit.
 */
#include "runtime/runtime_install_events.h"

#include "common/signal_await.h"

#include <QPointer>

QCoro::Task<std::optional<RuntimeInstallProgress>> RuntimeInstallEvents::next()
{
    QPointer<RuntimeInstallEvents> self(this);
    // The signal only prompts a new look at the queue; self is tested first because the stream may
    // be destroyed during the wait.
    while (self && queue_.isEmpty() && !closed_)
        co_await nextSignal(this, &RuntimeInstallEvents::changed);
    if (!self || queue_.isEmpty())
        co_return std::nullopt;
    co_return std::optional<RuntimeInstallProgress>(queue_.takeFirst());
}

void RuntimeInstallEvents::push(const RuntimeInstallProgress &event)
{
    if (closed_)
        return;
    queue_.append(event);
    Q_EMIT changed();
}

void RuntimeInstallEvents::close()
{
    if (closed_)
        return;
    closed_ = true;
    Q_EMIT changed();
}
