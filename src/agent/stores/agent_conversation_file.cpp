/*
 * Reads and writes one conversation file on worker threads while keeping its operations in order.
 * Loads and saves each queue a job on one chain, and the job carries known_, the remembered file
 * content, to the worker and back. Waiting saves are merged per key and written together, but a
 * load separates them: each load raises loadGeneration_, and saves made after it are held for a
 * later turn. Callers wait for their own turn, and a failed write reaches each save that was part
 * of it.
 */
#include "agent/stores/agent_conversation_file.h"

#include "agent/stores/agent_store_exception.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>

using AgentConversationFileIo::ReadOutcome;
using AgentConversationFileIo::WriteOutcome;

AgentConversationFile::AgentConversationFile(QString path) : path_(std::move(path)) {}

AgentConversationFile::~AgentConversationFile()
{
    // The kept text can be as large as the file: freed on a worker, not the UI thread.
    if (known_.text)
        QThreadPool::globalInstance()->start([text = std::move(known_.text)] {});
}

QCoro::Task<std::optional<AgentConversationSnapshot>> AgentConversationFile::load(QString key)
{
    // Keeps the object alive while the job waits or runs, even if the caller lets go. The object
    // must therefore be owned by a shared_ptr, or shared_from_this throws.
    std::shared_ptr<AgentConversationFile> self = shared_from_this();
    ++loadGeneration_; // saves from now on are written after this load
    auto result = std::make_shared<std::optional<AgentConversationSnapshot>>();
    SaveChain::Job job = [self, key, result]() -> QCoro::Task<> {
        // known_ is moved out to the worker and left empty until the result brings it back, so no
        // other job may use it in between; the chain's turns ensure that.
        auto reading = [path = self->path_, key, known = std::exchange(self->known_, {})]() mutable {
            return AgentConversationFileIo::read(path, key, std::move(known));
        };
        QFuture<ReadOutcome> future = QtConcurrent::run(std::move(reading));
        ReadOutcome outcome = co_await future;
        self->known_ = std::move(outcome.known);
        *result = std::move(outcome.snapshot);
    };
    auto queued = chain_.enqueue(std::move(job));
    co_await queued;
    co_return std::optional<AgentConversationSnapshot>(std::move(*result));
}

QCoro::Task<> AgentConversationFile::save(QString key, AgentConversationSnapshot snapshot)
{
    std::shared_ptr<AgentConversationFile> self = shared_from_this();
    std::shared_ptr<PendingSave> entry;
    for (const auto &waiting : pending_)
        if (waiting->key == key && waiting->generation == loadGeneration_)
            entry = waiting;
    if (entry) {
        entry->snapshot = std::move(snapshot);
    } else {
        entry = std::make_shared<PendingSave>();
        entry->key = std::move(key);
        entry->snapshot = std::move(snapshot);
        entry->generation = loadGeneration_;
        pending_.push_back(entry);
    }
    // Every save takes a turn; a save whose snapshot an earlier turn already wrote
    // finds nothing left to do.
    SaveChain::Job job = [self, generation = loadGeneration_]() -> QCoro::Task<> {
        auto writing = self->writePending(generation);
        co_await writing;
    };
    auto queued = chain_.enqueue(std::move(job));
    co_await queued;
    // The entry is shared by all saves merged into it, so each of those callers gets the same
    // failure; an empty text means success.
    if (!entry->failure.isEmpty())
        throw AgentStoreException(entry->failure, entry->failedCommand);
}

QCoro::Task<> AgentConversationFile::writePending(quint64 generation)
{
    // Everything waiting that was saved before the loads queued after this turn goes
    // out together; later saves wait for those loads.
    auto firstLater = std::find_if(pending_.begin(), pending_.end(),
                                   [generation](const auto &entry) { return entry->generation > generation; });
    if (firstLater == pending_.begin())
        co_return;
    std::vector<std::shared_ptr<PendingSave>> batch;
    batch.assign(pending_.begin(), firstLater);
    // Removed before the first suspension: a save arriving during the write then makes a new entry
    // instead of changing one whose snapshot was already copied.
    pending_.erase(pending_.begin(), firstLater);

    AgentConversationFileIo::KeyedSnapshots snapshots;
    snapshots.reserve(batch.size());
    for (const auto &entry : batch)
        snapshots.emplace_back(entry->key, entry->snapshot);
    auto writing = [path = path_, snapshots = std::move(snapshots), known = std::exchange(known_, {})]() mutable {
        return AgentConversationFileIo::write(path, snapshots, std::move(known));
    };
    QFuture<WriteOutcome> future = QtConcurrent::run(std::move(writing));
    WriteOutcome outcome = co_await future;
    known_ = std::move(outcome.known);
    // Results go into the shared entries, where the waiting saves read them after their turns,
    // including saves whose own turn found nothing left to write.
    for (const auto &entry : batch) {
        entry->failure = outcome.written ? QString() : outcome.failure;
        entry->failedCommand = outcome.failedCommand;
    }
}
