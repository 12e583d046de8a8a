#include "device_setup/catalog/pinned_devices_store.h"

#include "common/app_paths.h"
#include "common/atomic_json_file.h"

#include <QStringList>

#include <algorithm>

FilePinnedDevicesStore::FilePinnedDevicesStore(QString path)
    : path_(path.isEmpty() ? OrvexPaths::applicationSupportFile(QString::fromLatin1(kFileName)) : std::move(path))
{
}

QCoro::Task<QSet<QString>> FilePinnedDevicesStore::load()
{
    // A load waits for the saves queued before it, so it reads what they wrote.
    auto earlierSaves = saves_.drain();
    co_await earlierSaves;
    QSet<QString> ids;
    try {
        const AtomicJsonFile::LoadResult loaded = AtomicJsonFile::load(path_);
        if (loaded.status != AtomicJsonFile::LoadStatus::Loaded || !loaded.value.is_array())
            co_return ids;
        for (const auto &item : loaded.value)
            if (item.is_string())
                ids.insert(QString::fromStdString(item.get<std::string>()));
    } catch (...) {
        ids.clear();
    }
    co_return ids;
}

QCoro::Task<> FilePinnedDevicesStore::save(QSet<QString> ids)
{
    const QString path = path_;
    // Written in a stable order, so the same set gives the same file.
    QStringList sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    SaveChain::Job job = [path, sorted]() -> QCoro::Task<> {
        AtomicJsonFile::Json array = AtomicJsonFile::Json::array();
        for (const QString &id : sorted)
            array.push_back(id.toStdString());
        AtomicJsonFile::save(path, array);
        co_return;
    };
    auto queued = saves_.enqueue(std::move(job));
    co_await queued;
}
