#include "device_tools/ssh/client_ssh_connector.h"

#include "device_tools/ssh/client_ssh_connection.h"
#include "device_tools/ssh/ssh_exceptions.h"
#include "device_tools/ssh/ssh_messages.h"
#include "device_tools/ssh/ssh_worker.h"

#include <libssh/libssh.h>
#include <libssh/server.h>

namespace {

// Blocking library calls after login (SFTP requests, window waits) give up after this.
constexpr long kOperationTimeoutSeconds = 60;

void ensureLibraryInitialised()
{
    static const int initialised = ssh_init();
    Q_UNUSED(initialised);
}

QString fingerprintOf(ssh_session session)
{
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK || !key)
        throw SshLibraryFailure(QString::fromUtf8(ssh_get_error(session)));
    unsigned char *hash = nullptr;
    size_t length = 0;
    const int rc = ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length);
    const QString type = QString::fromUtf8(ssh_key_type_to_char(ssh_key_type(key)));
    ssh_key_free(key);
    if (rc != SSH_OK)
        throw SshLibraryFailure(QStringLiteral("cannot hash the host key"));
    const QByteArray digest(reinterpret_cast<const char *>(hash), qsizetype(length));
    ssh_clean_pubkey_hash(&hash);
    return type + QStringLiteral(" SHA256:") + QString::fromLatin1(digest.toBase64(QByteArray::OmitTrailingEquals));
}

} // namespace

ClientSshConnector::ClientSshConnector(std::shared_ptr<SshKnownHosts> knownHosts) : knownHosts_(std::move(knownHosts))
{
}

std::shared_ptr<ClientSshConnector> ClientSshConnector::shared()
{
    static const auto instance = std::make_shared<ClientSshConnector>();
    return instance;
}

QCoro::Task<std::shared_ptr<SshConnection>> ClientSshConnector::connect(SshConnectionProfile profile)
{
    profile.validate();
    ensureLibraryInitialised();
    const QString host = profile.host.trimmed();
    const int port = profile.port;
    auto worker = std::make_shared<SshWorker>();
    const auto failed = [&worker](const std::exception_ptr &error) {
        worker->shutdown();
        const QString text = sshFailureText(error);
        return SshConnectionException(SshMessages::connectMessageFor(text), text);
    };

    QString fingerprint;
    try {
        auto request = worker->call<QString>(
            [host = host.toUtf8(), port, user = profile.username.trimmed().toUtf8(),
             timeout = profile.connectTimeout](SshWorker &worker) {
                ssh_session session = ssh_new();
                if (!session)
                    throw SshLibraryFailure(QStringLiteral("cannot create an SSH session"));
                const long seconds = long(timeout.count() / 1000);
                const long micros = long((timeout.count() % 1000) * 1000);
                const int nodelay = 1;
                const int noConfig = 0;
                ssh_options_set(session, SSH_OPTIONS_HOST, host.constData());
                ssh_options_set(session, SSH_OPTIONS_PORT, &port);
                ssh_options_set(session, SSH_OPTIONS_USER, user.constData());
                ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &seconds);
                ssh_options_set(session, SSH_OPTIONS_TIMEOUT_USEC, &micros);
                // Without it SFTP requests of 32-64 KiB wait on Nagle's algorithm and crawl.
                ssh_options_set(session, SSH_OPTIONS_NODELAY, &nodelay);
                // The user's ~/.ssh/config must not change where or how the app connects.
                ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
                if (ssh_connect(session) != SSH_OK) {
                    const QString text = QString::fromUtf8(ssh_get_error(session));
                    ssh_free(session);
                    throw SshLibraryFailure(text);
                }
                worker.adoptSession(session);
                return fingerprintOf(session);
            });
        fingerprint = co_await request;
    } catch (...) {
        throw failed(std::current_exception());
    }

    if (knownHosts_->check(host, port, fingerprint) == SshKnownHosts::Verdict::Changed) {
        worker->shutdown();
        throw SshConnectionException(SshMessages::kHostKeyChanged);
    }

    try {
        auto request = worker->call<bool>([password = profile.password.toUtf8()](SshWorker &worker) {
            ssh_session session = worker.session();
            const int rc = ssh_userauth_password(session, nullptr, password.constData());
            if (rc != SSH_AUTH_SUCCESS) {
                throw SshLibraryFailure(QStringLiteral("Authentication failed: ") +
                                        QString::fromUtf8(ssh_get_error(session)));
            }
            const long seconds = kOperationTimeoutSeconds;
            const long micros = 0;
            ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &seconds);
            ssh_options_set(session, SSH_OPTIONS_TIMEOUT_USEC, &micros);
            if (ssh_send_keepalive(session) != SSH_OK)
                throw SshLibraryFailure(QString::fromUtf8(ssh_get_error(session)));
            return true;
        });
        co_await request;
    } catch (...) {
        throw failed(std::current_exception());
    }
    co_return std::make_shared<ClientSshConnection>(worker);
}
