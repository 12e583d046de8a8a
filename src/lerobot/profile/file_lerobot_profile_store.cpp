#include "lerobot/profile/file_lerobot_profile_store.h"

#include "lerobot/profile/lerobot_profile_format_exception.h"
#include "lerobot/profile/lerobot_profile_store_exception.h"

#include "common/app_paths.h"
#include "common/atomic_json_file.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace {

QString profilePath(const FileLeRobotProfileStore::FileLocator &locate)
{
    const QString path = locate();
    if (path.isEmpty())
        throw LeRobotProfileStoreException(
            QStringLiteral("找不到应用数据文件夹，无法读取或保存 LeRobot 工作流配置。"));
    return path;
}

// The profile in one file, or none. A file that exists but is not a readable profile
// (broken JSON, not an object, a wrongly typed number) is set aside and reported.
std::optional<LeRobotProfile> readProfile(const QString &path, QStringList &setAsidePaths)
{
    const AtomicJsonFile::LoadResult loaded = AtomicJsonFile::load(path);
    if (loaded.status == AtomicJsonFile::LoadStatus::Missing)
        return std::nullopt;
    if (loaded.status == AtomicJsonFile::LoadStatus::Loaded) {
        if (loaded.value.is_object()) {
            try {
                return LeRobotProfile::fromJson(loaded.value);
            } catch (const LeRobotProfileFormatException &) {
                // Unusable as a whole: kept aside below like a broken file.
            }
        }
        const QString aside = AtomicJsonFile::setAside(path);
        if (!aside.isEmpty())
            setAsidePaths << aside;
        return std::nullopt;
    }
    if (!loaded.setAsidePath.isEmpty())
        setAsidePaths << loaded.setAsidePath;
    return std::nullopt;
}

} // namespace

FileLeRobotProfileStore::FileLeRobotProfileStore(FileLocator locate)
    : locate_(locate ? std::move(locate) : FileLocator([] {
          const QString folder = OrvexPaths::applicationSupportDir();
          return folder.isEmpty() ? QString() : OrvexPaths::applicationSupportFile(QString::fromLatin1(kFileName));
      }))
{
}

QString FileLeRobotProfileStore::backupPathFor(const QString &path) { return path + QStringLiteral(".bak"); }

QCoro::Task<LeRobotProfileLoad> FileLeRobotProfileStore::load()
{
    // A load reads what the saves issued before it wrote.
    auto earlierSaves = saves_.drain();
    co_await earlierSaves;

    LeRobotProfileLoad result;
    const QString path = profilePath(locate_);
    if (auto profile = readProfile(path, result.setAsidePaths)) {
        result.profile = std::move(*profile);
        co_return result;
    }
    const QString backup = backupPathFor(path);
    if (auto profile = readProfile(backup, result.setAsidePaths)) {
        // A save was cut between moving the profile to ".bak" and the new one in.
        if (!QFileInfo::exists(path))
            QFile::rename(backup, path);
        result.profile = std::move(*profile);
    }
    co_return result;
}

QCoro::Task<> FileLeRobotProfileStore::save(LeRobotProfile profile)
{
    // Encoded now: later changes of the caller's state do not reach this write.
    const QByteArray bytes = profile.toPrettyJson();
    auto failure = std::make_shared<std::optional<QString>>();
    SaveChain::Job job = [locate = locate_, bytes, failure]() -> QCoro::Task<> {
        try {
            const QString path = profilePath(locate);
            if (!AtomicJsonFile::saveBytes(path, bytes)) {
                *failure = QStringLiteral("无法保存 LeRobot 工作流配置：写入 %1 失败，请检查磁盘空间和文件夹权限。")
                               .arg(path);
                co_return;
            }
            // A ".bak" left by an interrupted save is older than what was just written.
            QFile::remove(backupPathFor(path));
        } catch (const LeRobotProfileStoreException &error) {
            *failure = error.message();
        }
    };
    auto queued = saves_.enqueue(std::move(job));
    co_await queued;
    if (*failure)
        throw LeRobotProfileStoreException(**failure);
}
