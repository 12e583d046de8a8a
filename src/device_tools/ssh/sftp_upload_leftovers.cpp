/*
 * Clears away what uploads left on the device when they ended early. Files known from this run
 * wait in a mutex-guarded registry keyed by login, while folders to search come from the upload
 * record. The coroutine at the end takes both lists and passes them to the worker in a single
 * call, which settles the known files first and then sweeps the folders. Files that could not be
 * settled return to the registry, and only folders swept to the end are reported to the record, so
 * the rest is tried on a later connection.
 */
#include "device_tools/ssh/sftp_upload_leftovers.h"

#include "device_tools/ssh/sftp_session_resource.h"
#include "device_tools/ssh/sftp_upload_folders.h"
#include "device_tools/ssh/sftp_upload_names.h"

namespace {

// Whether a failed call left nothing to do: the file was not there (any more).
bool alreadyGone(sftp_session sftp) { return sftp_get_error(sftp) == SSH_FX_NO_SUCH_FILE; }

// Removes or puts back one leftover; false when the connection failed on the way, so
// it is worth another try. A refusal by the device is final.
bool settle(SftpSessionResource &session, const SftpUploadLeftover &leftover)
{
    sftp_session sftp = session.sftp();
    const QByteArray path = leftover.path.toUtf8();
    int rc = SSH_OK;
    if (leftover.restoreTo.isEmpty()) {
        rc = sftp_unlink(sftp, path.constData());
    } else {
        const QByteArray target = leftover.restoreTo.toUtf8();
        // lstat does not follow links, so even a dangling link at the target counts as present.
        // Something there means the aside copy is no longer needed and is deleted; only a definite
        // "no such file" leads to the rename back.
        if (sftp_attributes present = sftp_lstat(sftp, target.constData())) {
            sftp_attributes_free(present);
            rc = sftp_unlink(sftp, path.constData());
        } else if (alreadyGone(sftp)) {
            rc = sftp_rename(sftp, path.constData(), target.constData());
        } else {
            // Whether the target exists is unknown here, so the aside file is neither deleted nor
            // renamed: it may be the only copy of the original.
            rc = SSH_ERROR;
        }
    }
    return rc == SSH_OK || alreadyGone(sftp) || ssh_is_connected(sftp->session);
}

// Removes the hidden files of this application's uploads in folder, putting back an
// original whose replacement never arrived; the files of uploads running now stay.
// False when the connection failed on the way. A folder that is gone or refused is done.
bool sweep(SftpSessionResource &session, const QString &folder, const SftpUploadFolders &uploads)
{
    sftp_session sftp = session.sftp();
    sftp_dir dir = sftp_opendir(sftp, folder.toUtf8().constData());
    if (!dir)
        return ssh_is_connected(sftp->session);
    QList<SftpUploadLeftover> ours;
    while (sftp_attributes entry = sftp_readdir(sftp, dir)) {
        const QString name = QString::fromUtf8(entry->name);
        const SftpUploadName kind = sftpUploadNameKind(name);
        // Links and folders are left alone even when their names fit the pattern.
        if (entry->type == SSH_FILEXFER_TYPE_REGULAR && kind.kind != SftpUploadName::Kind::Other) {
            ours.append({sftpUploadPathIn(folder, name),
                         kind.kind == SftpUploadName::Kind::Aside ? sftpUploadPathIn(folder, kind.target) : QString()});
        }
        sftp_attributes_free(entry);
    }
    // sftp_readdir returns null both at the end and on an error; this flag tells the two apart and
    // has to be read before the handle is closed.
    const bool listed = sftp_dir_eof(dir) != 0;
    sftp_closedir(dir);
    if (!listed && !ssh_is_connected(sftp->session))
        return false;
    bool settledAll = true;
    for (const SftpUploadLeftover &leftover : ours) {
        if (uploads.inUse(leftover.path))
            continue;
        bool settled = false;
        try {
            settled = settle(session, leftover);
        } catch (const std::exception &) {
        }
        // One failure does not stop the loop, but it keeps the folder on the record for another
        // sweep.
        settledAll = settledAll && settled;
    }
    return settledAll;
}

} // namespace

SftpUploadLeftovers &SftpUploadLeftovers::shared()
{
    static SftpUploadLeftovers leftovers;
    return leftovers;
}

QString SftpUploadLeftovers::loginKey(const QString &username, const QString &host, int port)
{
    return username.trimmed() + u'@' + host.trimmed() + u':' + QString::number(port);
}

void SftpUploadLeftovers::add(const QString &login, const QList<SftpUploadLeftover> &leftovers)
{
    // Indexing the hash would create an empty entry, and has() would then report leftovers for a
    // login that has none.
    if (leftovers.isEmpty())
        return;
    std::lock_guard lock(mutex_);
    byLogin_[login].append(leftovers);
}

QList<SftpUploadLeftover> SftpUploadLeftovers::take(const QString &login)
{
    std::lock_guard lock(mutex_);
    // Reading and removing happen under one lock, so two connections to the same login cannot both
    // receive the same files.
    return byLogin_.take(login);
}

bool SftpUploadLeftovers::has(const QString &login) const
{
    std::lock_guard lock(mutex_);
    return byLogin_.contains(login);
}

QCoro::Task<> removeSftpUploadLeftovers(std::shared_ptr<SshWorker> worker)
{
    SftpUploadLeftovers &registry = SftpUploadLeftovers::shared();
    const QString login = worker->login();
    const std::shared_ptr<SftpUploadFolders> uploads = worker->uploadFolders();
    const QList<SftpUploadLeftover> leftovers = registry.take(login);
    // Without a record the folder list stays empty, so the loop that dereferences uploads never
    // runs.
    const QStringList folders = uploads ? uploads->toSweep(login) : QStringList();
    if (leftovers.isEmpty() && folders.isEmpty())
        co_return;
    struct Cleanup {
        QList<SftpUploadLeftover> failed;
        QStringList swept;
    };
    // Starts out as a total failure: if the call throws, all the leftovers go back to the registry
    // and no folder counts as swept.
    Cleanup done{leftovers, {}};
    try {
        auto removing = worker->call<Cleanup>([leftovers, folders, uploads](SshWorker &worker) {
            const auto session = SftpSessionResource::open(worker);
            Cleanup cleanup;
            for (const SftpUploadLeftover &leftover : leftovers) {
                bool settled = false;
                try {
                    settled = settle(*session, leftover);
                } catch (const std::exception &) {
                }
                if (!settled)
                    cleanup.failed.append(leftover);
            }
            for (const QString &folder : folders) {
                if (sweep(*session, folder, *uploads))
                    cleanup.swept.append(folder);
            }
            session->release(worker.hasSession() && ssh_is_connected(worker.session()));
            return cleanup;
        });
        done = co_await removing;
    } catch (...) {
        // No channel for the clean-up: everything waits for the next connection.
    }
    registry.add(login, done.failed);
    for (const QString &folder : done.swept)
        uploads->swept(login, folder);
}
