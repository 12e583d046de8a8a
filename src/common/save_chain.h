#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>

// Serialises the saves of one store: each save starts only after the previous one
// has finished, so two writes of the same file never overlap. A failing save does
// not break the chain. Runs on the UI thread; no locks. Every chain is known to
// PendingStoreWrites, so its queued saves can be awaited before the process exits.
class SaveChain : public QObject {
    Q_OBJECT
public:
    using Job = std::function<QCoro::Task<>()>;

    explicit SaveChain(QObject *parent = nullptr);
    ~SaveChain() override;

    // Queues job behind every earlier one; the task completes when job has run.
    QCoro::Task<> enqueue(Job job);

    // Completes when every job queued so far has run.
    QCoro::Task<> drain();

    bool idle() const { return finished_ == issued_; }

Q_SIGNALS:
    void advanced();

private:
    quint64 issued_ = 0;
    quint64 registration_ = 0; // in PendingStoreWrites
    quint64 finished_ = 0;
};
