#include "device_tools/ssh/sftp_upload_folders.h"

#include "common/app_paths.h"
#include "common/atomic_json_file.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>

namespace {
constexpr std::chrono::milliseconds kUploadFoldersSaveDelay{2000};
} // namespace

SftpUploadFolders::SftpUploadFolders(QString filePath) : filePath_(std::move(filePath))
{
    // Whatever an earlier run left in the file is swept by the next connection to its login.
    const auto result = AtomicJsonFile::load(filePath_);
    if (result.status != AtomicJsonFile::LoadStatus::Loaded || !result.value.is_object())
        return;
    for (const auto &[login, folders] : result.value.items()) {
        if (!folders.is_array())
            continue;
        for (const auto &folder : folders) {
            if (folder.is_string() && !folder.get<std::string>().empty())
                byLogin_[QString::fromStdString(login)][QString::fromStdString(folder.get<std::string>())].sweep = true;
        }
    }
}

std::shared_ptr<SftpUploadFolders> SftpUploadFolders::shared()
{
    static const auto instance =
        std::make_shared<SftpUploadFolders>(OrvexPaths::applicationSupportFile(QStringLiteral("sftp_upload_folders.json")));
    return instance;
}

void SftpUploadFolders::saveLocked()
{
    saveScheduled_ = false;
    // Folders no upload uses and nothing waits in leave the record now.
    for (auto login = byLogin_.begin(); login != byLogin_.end();) {
        for (auto folder = login->begin(); folder != login->end();)
            folder = folder->running == 0 && !folder->sweep ? login->erase(folder) : std::next(folder);
        login = login->isEmpty() ? byLogin_.erase(login) : std::next(login);
    }
    AtomicJsonFile::Json document = AtomicJsonFile::Json::object();
    for (auto login = byLogin_.cbegin(); login != byLogin_.cend(); ++login) {
        AtomicJsonFile::Json folders = AtomicJsonFile::Json::array();
        for (auto folder = login.value().cbegin(); folder != login.value().cend(); ++folder)
            folders.push_back(folder.key().toStdString());
        document[login.key().toStdString()] = std::move(folders);
    }
    // Device addresses and their folders: the user's own business.
    AtomicJsonFile::save(filePath_, document, {.permissions = AtomicJsonFile::Permissions::OwnerOnly});
}

void SftpUploadFolders::saveSoonLocked()
{
    if (saveScheduled_)
        return;
    saveScheduled_ = true;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        saveLocked();
        return;
    }
    std::weak_ptr<SftpUploadFolders> weak = weak_from_this();
    QTimer::singleShot(kUploadFoldersSaveDelay, application, [weak] {
        if (const auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            if (self->saveScheduled_)
                self->saveLocked();
        }
    });
}

void SftpUploadFolders::uploadStarted(const QString &login, const QString &folder, const QStringList &paths)
{
    std::lock_guard lock(mutex_);
    auto &folders = byLogin_[login];
    // A folder that is still in the file (also one about to leave it) is not written again.
    const bool recorded = folders.contains(folder);
    ++folders[folder].running;
    for (const QString &path : paths)
        inUse_.insert(path);
    if (!recorded)
        saveLocked();
}

void SftpUploadFolders::uploadEnded(const QString &login, const QString &folder, const QStringList &paths, bool clean)
{
    std::lock_guard lock(mutex_);
    for (const QString &path : paths)
        inUse_.remove(path);
    auto folders = byLogin_.find(login);
    if (folders == byLogin_.end())
        return;
    auto entry = folders->find(folder);
    if (entry == folders->end())
        return;
    entry->running = std::max(0, entry->running - 1);
    if (!clean)
        entry->sweep = true;
    if (entry->running == 0 && !entry->sweep)
        saveSoonLocked();
}

QStringList SftpUploadFolders::toSweep(const QString &login)
{
    std::lock_guard lock(mutex_);
    QStringList folders;
    const auto found = byLogin_.constFind(login);
    if (found == byLogin_.cend())
        return folders;
    for (auto folder = found->cbegin(); folder != found->cend(); ++folder) {
        if (folder->sweep)
            folders << folder.key();
    }
    folders.sort();
    return folders;
}

void SftpUploadFolders::swept(const QString &login, const QString &folder)
{
    std::lock_guard lock(mutex_);
    auto folders = byLogin_.find(login);
    if (folders == byLogin_.end())
        return;
    auto entry = folders->find(folder);
    if (entry == folders->end() || !entry->sweep)
        return;
    entry->sweep = false;
    if (entry->running == 0)
        saveLocked();
}

bool SftpUploadFolders::inUse(const QString &path) const
{
    std::lock_guard lock(mutex_);
    return inUse_.contains(path);
}
