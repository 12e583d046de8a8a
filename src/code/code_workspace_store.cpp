#include "code/code_workspace_store.h"

#include "common/app_paths.h"
#include "common/atomic_json_file.h"
#include "common/save_chain.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

using Json = AtomicJsonFile::Json;

SaveChain *chainFor(const QString &path)
{
    // Lives as long as the process: every store object of the file queues on it.
    static QHash<QString, SaveChain *> chains;
    const QString key = QFileInfo(path).absoluteFilePath();
    SaveChain *&chain = chains[key];
    if (!chain)
        chain = new SaveChain();
    return chain;
}

// The file's JSON, nothing when missing; throws when it cannot be read or parsed.
std::optional<Json> readFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("unreadable");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("unreadable");
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

} // namespace

FileCodeWorkspaceStore::FileCodeWorkspaceStore(QString path)
    : path_(path.isEmpty() ? OrvexPaths::applicationSupportFile(QString::fromLatin1(kFileName)) : std::move(path)),
      chain_(chainFor(path_))
{
}

QCoro::Task<CodeWorkspacePreferences> FileCodeWorkspaceStore::load(QString key)
{
    const QString path = path_;
    auto earlierSaves = chain_->drain();
    co_await earlierSaves;
    try {
        const std::optional<Json> document = readFile(path);
        if (document && document->is_object()) {
            const auto member = document->find(key.toStdString());
            if (member != document->end())
                co_return CodeWorkspacePreferences::fromJson(*member);
        }
    } catch (...) {
        // An unreadable file reads as the defaults for every device.
    }
    co_return CodeWorkspacePreferences::defaults();
}

QCoro::Task<> FileCodeWorkspaceStore::save(QString key, CodeWorkspacePreferences preferences)
{
    const QString path = path_;
    SaveChain::Job job = [path, key, preferences]() -> QCoro::Task<> {
        try {
            Json object = Json::object();
            if (const std::optional<Json> existing = readFile(path); existing && existing->is_object())
                object = *existing;
            object[key.toStdString()] = preferences.toJson();
            AtomicJsonFile::save(path, object);
        } catch (...) {
            // A file that cannot be read or parsed is left as it is.
        }
        co_return;
    };
    auto queued = chain_->enqueue(std::move(job));
    co_await queued;
}
