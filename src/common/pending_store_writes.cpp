#include "common/pending_store_writes.h"

#include <map>
#include <vector>

namespace PendingStoreWrites {

namespace {

std::map<quint64, Flush> &registry()
{
    static std::map<quint64, Flush> flushes;
    return flushes;
}

quint64 &lastId()
{
    static quint64 id = 0;
    return id;
}

} // namespace

quint64 add(Flush flush)
{
    const quint64 id = ++lastId();
    registry().emplace(id, std::move(flush));
    return id;
}

void remove(quint64 id) { registry().erase(id); }

QCoro::Task<> flushAll()
{
    std::vector<quint64> ids;
    for (const auto &entry : registry())
        ids.push_back(entry.first);
    for (const quint64 id : ids) {
        const auto found = registry().find(id);
        if (found == registry().end())
            continue;
        // A copy, so the closure outlives a store that unregisters while we wait.
        const Flush flush = found->second;
        QCoro::Task<> pending = flush();
        co_await std::move(pending);
    }
}

} // namespace PendingStoreWrites
