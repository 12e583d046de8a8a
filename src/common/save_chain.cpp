#include "common/save_chain.h"

#include "common/pending_store_writes.h"
#include "common/signal_await.h"

SaveChain::SaveChain(QObject *parent) : QObject(parent)
{
    QPointer<SaveChain> self(this);
    registration_ = PendingStoreWrites::add([self]() -> QCoro::Task<> {
        const QPointer<SaveChain> chain = self;
        if (chain)
            co_await chain->drain();
    });
}

SaveChain::~SaveChain() { PendingStoreWrites::remove(registration_); }

QCoro::Task<> SaveChain::enqueue(Job job)
{
    const quint64 ticket = ++issued_;
    QPointer<SaveChain> self(this);
    while (self && self->finished_ + 1 != ticket)
        co_await nextSignal(self.data(), &SaveChain::advanced);
    if (!self)
        co_return;
    try {
        co_await job();
    } catch (...) {
        // Saves swallow their own failures; one that escapes must not stall the chain.
    }
    if (!self)
        co_return;
    ++self->finished_;
    Q_EMIT self->advanced();
}

QCoro::Task<> SaveChain::drain()
{
    QPointer<SaveChain> self(this);
    const quint64 target = issued_;
    while (self && self->finished_ < target)
        co_await nextSignal(self.data(), &SaveChain::advanced);
}
