#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

// Every store with writes in flight, so that the process can let them finish before
// it ends on purpose (the updater exits to install a new version). Each SaveChain
// registers itself for its whole life; a store that writes some other way registers
// its own flush.
namespace PendingStoreWrites {

using Flush = std::function<QCoro::Task<>()>;

// Registers a flush; the number identifies it for remove().
quint64 add(Flush flush);
void remove(quint64 id);

// Completes when every write queued in a registered store before this call has
// finished. Stores that go away meanwhile are skipped.
QCoro::Task<> flushAll();

} // namespace PendingStoreWrites
