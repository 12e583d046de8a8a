#include "device_tools/ssh/sftp_upload_leftovers.h"

#include "device_tools/ssh/sftp_session_resource.h"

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
        if (sftp_attributes present = sftp_lstat(sftp, target.constData())) {
            sftp_attributes_free(present);
            rc = sftp_unlink(sftp, path.constData());
        } else if (alreadyGone(sftp)) {
            rc = sftp_rename(sftp, path.constData(), target.constData());
        } else {
            rc = SSH_ERROR;
        }
    }
    return rc == SSH_OK || alreadyGone(sftp) || ssh_is_connected(sftp->session);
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
    if (leftovers.isEmpty())
        return;
    std::lock_guard lock(mutex_);
    byLogin_[login].append(leftovers);
}

QList<SftpUploadLeftover> SftpUploadLeftovers::take(const QString &login)
{
    std::lock_guard lock(mutex_);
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
    const QList<SftpUploadLeftover> leftovers = registry.take(login);
    if (leftovers.isEmpty())
        co_return;
    QList<SftpUploadLeftover> kept = leftovers;
    try {
        auto removing = worker->call<QList<SftpUploadLeftover>>([leftovers](SshWorker &worker) {
            const auto session = SftpSessionResource::open(worker);
            QList<SftpUploadLeftover> failed;
            for (const SftpUploadLeftover &leftover : leftovers) {
                bool settled = false;
                try {
                    settled = settle(*session, leftover);
                } catch (const std::exception &) {
                }
                if (!settled)
                    failed.append(leftover);
            }
            session->release(worker.hasSession() && ssh_is_connected(worker.session()));
            return failed;
        });
        kept = co_await removing;
    } catch (...) {
        // No channel for the clean-up: everything waits for the next connection.
    }
    registry.add(login, kept);
}
