/*
 * Loads and saves the agent settings as jobs on a save chain shared by all stores of the same
 * file. The API key is kept out of the file in both directions: save() blanks it before writing
 * and load() blanks whatever it finds. After a successful write, save() also clears the key's
 * entry in the secret store.
 */
#include "agent/stores/agent_settings_store.h"

#include "agent/stores/agent_file_protection.h"
#include "agent/stores/agent_file_registry.h"
#include "agent/stores/agent_store_exception.h"
#include "agent/settings/pellam_ai_model.h"
#include "common/app_paths.h"
#include "common/atomic_json_file.h"
#include "common/save_chain.h"

#include <QFileInfo>

#include <exception>

namespace {

// One chain per settings file for the whole process.
class SettingsFileSaves : public SaveChain {
public:
    // agentObjectForFile() constructs its objects with the path; the chain has no use for it.
    explicit SettingsFileSaves(const QString &) {}
};

AgentSettings readSettings(const QString &path)
{
    try {
        const AtomicJsonFile::LoadResult loaded = AtomicJsonFile::load(path);
        if (loaded.status != AtomicJsonFile::LoadStatus::Loaded)
            return AgentSettings();
        const AgentSettings stored = AgentSettings::fromJson(loaded.value);
        const QString trimmedModel = stored.model.trimmed();
        // A blank model becomes the default. A name that pellamAiCanonicalModel() does not
        // recognise is kept, trimmed, rather than replaced.
        const QString model = trimmedModel.isEmpty() ? QString::fromLatin1(kPellamAiDefaultModel)
                                                     : pellamAiCanonicalModel(trimmedModel).value_or(trimmedModel);
        const QString endpoint = stored.endpoint.trimmed().isEmpty() ? AgentSettings::defaultEndpoint() : stored.endpoint;
        // A key found in the file is never used.
        return stored.copyWith({.apiKey = QString(), .endpoint = endpoint, .model = model, .modelOptions = QStringList()});
    } catch (...) {
        // Settings that cannot be decoded give the defaults, so load() does not fail because of
        // the file's content.
        return AgentSettings();
    }
}

} // namespace

// saves_ is looked up with path_, so path_ has to be declared before it in the class.
FileAgentSettingsStore::FileAgentSettingsStore(QString path, std::shared_ptr<AgentSecretStore> secrets)
    : path_(QFileInfo(path.isEmpty() ? OrvexPaths::applicationSupportFile(QString::fromLatin1(kFileName)) : path)
                .absoluteFilePath()),
      secrets_(secrets ? std::move(secrets) : std::make_shared<SecureAgentSecretStore>()),
      saves_(agentObjectForFile<SettingsFileSaves>(path_))
{
}

FileAgentSettingsStore::~FileAgentSettingsStore() = default;

QCoro::Task<AgentSettings> FileAgentSettingsStore::load()
{
    // Runs in the chain, so it never reads a file that a save is replacing.
    std::shared_ptr<SaveChain> saves = saves_;
    // Shared between the job and this coroutine, so the job still has a place to write if the
    // caller's frame goes away first.
    auto result = std::make_shared<AgentSettings>();
    SaveChain::Job job = [path = path_, result]() -> QCoro::Task<> {
        *result = readSettings(path);
        co_return;
    };
    auto queued = saves->enqueue(std::move(job));
    co_await queued;
    co_return AgentSettings(*result);
}

QCoro::Task<> FileAgentSettingsStore::save(AgentSettings settings)
{
    std::shared_ptr<SaveChain> saves = saves_;
    // Carries the job's error around the chain: the job itself ends normally, and the error is
    // rethrown to this caller once its turn is over.
    auto failure = std::make_shared<std::exception_ptr>();
    SaveChain::Job job = [path = path_, secrets = secrets_, settings, failure]() -> QCoro::Task<> {
        try {
            const AgentSettings withoutKey = settings.copyWith({.apiKey = QString()});
            const AtomicJsonFile::SaveOptions options{AtomicJsonFile::Permissions::OwnerOnly};
            if (!AtomicJsonFile::save(path, withoutKey.toJson(), options))
                throw AgentStoreException(QStringLiteral("无法写入 Agent 设置文件 ") + path + QStringLiteral("。"));
            auto protecting = protectAgentFile(path);
            co_await protecting;
        } catch (...) {
            *failure = std::current_exception();
        }
        // The secret store is left untouched unless the file was both written and restricted to
        // its owner.
        if (*failure)
            co_return;
        try {
            auto clearing = secrets->writeApiKey(QString());
            co_await clearing;
        } catch (...) {
            // A keychain that cannot be changed never fails the save.
        }
    };
    auto queued = saves->enqueue(std::move(job));
    co_await queued;
    if (*failure)
        std::rethrow_exception(*failure);
}
