/*
 * Forwards loads and saves to the AgentConversationFile shared by all stores of the same path. The
 * store itself holds nothing but that pointer, so the ordering of calls and the cached text live
 * in the shared object.
 */
#include "agent/stores/agent_conversation_store.h"

#include "agent/stores/agent_conversation_file.h"
#include "agent/stores/agent_file_registry.h"
#include "common/app_paths.h"

FileAgentConversationStore::FileAgentConversationStore(QString path)
    : file_(agentObjectForFile<AgentConversationFile>(
          path.isEmpty() ? OrvexPaths::applicationSupportFile(QString::fromLatin1(kFileName)) : path))
{
}

FileAgentConversationStore::~FileAgentConversationStore() = default;

QString FileAgentConversationStore::path() const { return file_->path(); }

QCoro::Task<std::optional<AgentConversationSnapshot>> FileAgentConversationStore::load(QString key)
{
    // The file outlives this store while the load runs.
    std::shared_ptr<AgentConversationFile> file = file_;
    auto loading = file->load(std::move(key));
    co_return co_await loading;
}

QCoro::Task<> FileAgentConversationStore::save(QString key, AgentConversationSnapshot snapshot)
{
    // As in load(), the coroutine's own copy keeps the file alive if the store is destroyed while
    // the save is suspended.
    std::shared_ptr<AgentConversationFile> file = file_;
    auto saving = file->save(std::move(key), std::move(snapshot));
    co_await saving;
}
