#pragma once

#include <QByteArray>
#include <QList>

// Holds chunks of one output signal until something is connected to it, so output that
// arrives between the start of a channel and the caller's first connect is not lost.
class SshPendingOutput {
public:
    // Emits chunk through emitter when the signal has a receiver, else keeps it.
    template<typename Emit>
    void deliver(bool hasReceiver, const QByteArray &chunk, Emit emitter)
    {
        if (pending_.isEmpty() && hasReceiver)
            emitter(chunk);
        else
            pending_.append(chunk);
    }

    bool isEmpty() const { return pending_.isEmpty(); }

    // Hands over what was kept, in order.
    template<typename Emit>
    void flush(Emit emitter)
    {
        const auto chunks = std::move(pending_);
        pending_.clear();
        for (const auto &chunk : chunks)
            emitter(chunk);
    }

private:
    QList<QByteArray> pending_;
};
