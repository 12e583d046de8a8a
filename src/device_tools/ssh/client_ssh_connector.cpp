#include "device_tools/ssh/client_ssh_connector.h"

#include "device_tools/ssh/client_ssh_connection.h"
#include "device_tools/ssh/sftp_upload_leftovers.h"
#include "device_tools/ssh/ssh_exceptions.h"
#include "device_tools/ssh/ssh_messages.h"
#include "device_tools/ssh/ssh_worker.h"

#include <libssh/libssh.h>
#include <libssh/server.h>

#include <QStringList>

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

// The server offers neither password nor keyboard-interactive login.
class NoUsableLoginMethod : public SshLibraryFailure {
public:
    using SshLibraryFailure::SshLibraryFailure;
};

[[noreturn]] void throwLoginFailure(ssh_session session)
{
    throw SshLibraryFailure(QStringLiteral("Authentication failed: ") + QString::fromUtf8(ssh_get_error(session)));
}

// The session blocks, so "again" from a login call means the connect time-out ran out
// before the server answered: a slow or stalled server, not one that refuses the login.
void throwIfUnanswered(int rc)
{
    if (rc == SSH_AUTH_AGAIN)
        throw SshLibraryFailure(QStringLiteral("the server did not answer the login: timed out"));
}

// Answers the server's keyboard-interactive rounds: the password goes to the first round
// that asks for hidden input (the password prompt of PAM and its likes), and only once,
// so a server that asks again (a wrong password, a new-password dialogue) gets no
// second copy and the login fails. Visible prompts get an empty answer.
int logInKeyboardInteractive(ssh_session session, const QByteArray &password)
{
    constexpr int kMaxRounds = 8;
    bool passwordGiven = false;
    int rc = ssh_userauth_kbdint(session, nullptr, nullptr);
    for (int round = 0; rc == SSH_AUTH_INFO && round < kMaxRounds; ++round) {
        const int prompts = ssh_userauth_kbdint_getnprompts(session);
        bool answeredPassword = false;
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            ssh_userauth_kbdint_getprompt(session, unsigned(i), &echo);
            const bool hidden = !echo;
            if (hidden && !passwordGiven && !answeredPassword) {
                ssh_userauth_kbdint_setanswer(session, unsigned(i), password.constData());
                answeredPassword = true;
            } else if (hidden) {
                return SSH_AUTH_DENIED;
            } else {
                ssh_userauth_kbdint_setanswer(session, unsigned(i), "");
            }
        }
        passwordGiven = passwordGiven || answeredPassword;
        rc = ssh_userauth_kbdint(session, nullptr, nullptr);
    }
    return rc == SSH_AUTH_INFO ? SSH_AUTH_DENIED : rc;
}

// Logs in with the password: through the "password" method when the server offers it,
// otherwise (or when it refuses) by answering its keyboard-interactive password prompt.
void logIn(ssh_session session, const QByteArray &password)
{
    int rc = ssh_userauth_none(session, nullptr);
    throwIfUnanswered(rc);
    if (rc == SSH_AUTH_SUCCESS)
        return;
    if (rc == SSH_AUTH_ERROR)
        throw SshLibraryFailure(QString::fromUtf8(ssh_get_error(session)));
    const int methods = ssh_userauth_list(session, nullptr);
    if (!(methods & (SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE))) {
        QStringList offered;
        if (methods & SSH_AUTH_METHOD_PUBLICKEY)
            offered << QStringLiteral("publickey");
        if (methods & SSH_AUTH_METHOD_HOSTBASED)
            offered << QStringLiteral("hostbased");
        if (methods & SSH_AUTH_METHOD_GSSAPI_MIC)
            offered << QStringLiteral("gssapi-with-mic");
        throw NoUsableLoginMethod(QStringLiteral("no usable login method; the server offers: ") +
                                  (offered.isEmpty() ? QStringLiteral("none") : offered.join(u',')));
    }
    if (methods & SSH_AUTH_METHOD_PASSWORD) {
        rc = ssh_userauth_password(session, nullptr, password.constData());
        throwIfUnanswered(rc);
        if (rc == SSH_AUTH_SUCCESS)
            return;
        if (rc == SSH_AUTH_ERROR)
            throw SshLibraryFailure(QString::fromUtf8(ssh_get_error(session)));
    }
    if (methods & SSH_AUTH_METHOD_INTERACTIVE) {
        rc = logInKeyboardInteractive(session, password);
        throwIfUnanswered(rc);
        if (rc == SSH_AUTH_SUCCESS)
            return;
        if (rc == SSH_AUTH_ERROR)
            throw SshLibraryFailure(QString::fromUtf8(ssh_get_error(session)));
    }
    throwLoginFailure(session);
}

// Sends one keep-alive and waits, within the connect time-out still in force, until the
// server has answered: a connection is handed out only once the device is known to
// respond after login. The answer is seen as bytes arriving after the request.
void confirmResponsive(ssh_session session)
{
    const int fd = ssh_get_fd(session);
    const auto before = socketBytesReceived(fd);
    // Blocking: waits for the server's reply (or the time-out) before returning.
    ssh_send_keepalive(session);
    if (!ssh_is_connected(session))
        throw SshLibraryFailure(QString::fromUtf8(ssh_get_error(session)));
    const auto after = socketBytesReceived(fd);
    if (before && after && *after == *before)
        throw SshLibraryFailure(QStringLiteral("the keep-alive after login was not answered: timed out"));
}

} // namespace

ClientSshConnector::ClientSshConnector(std::shared_ptr<SshKnownHosts> knownHosts, SshLiveness liveness,
                                       std::shared_ptr<SftpUploadFolders> uploadFolders)
    : knownHosts_(std::move(knownHosts)), liveness_(liveness), uploadFolders_(std::move(uploadFolders))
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
    auto worker = std::make_shared<SshWorker>(liveness_, SftpUploadLeftovers::loginKey(profile.username, host, port),
                                              uploadFolders_);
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
        throw SshHostKeyChangedException(SshHostKeyChange{host, port, fingerprint});
    }

    try {
        auto request = worker->call<bool>([password = profile.password.toUtf8()](SshWorker &worker) {
            ssh_session session = worker.session();
            logIn(session, password);
            confirmResponsive(session);
            const long seconds = kOperationTimeoutSeconds;
            const long micros = 0;
            ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &seconds);
            ssh_options_set(session, SSH_OPTIONS_TIMEOUT_USEC, &micros);
            return true;
        });
        co_await request;
    } catch (const NoUsableLoginMethod &failure) {
        worker->shutdown();
        throw SshConnectionException(SshMessages::kNoUsableLoginMethod, failure.text());
    } catch (...) {
        throw failed(std::current_exception());
    }
    // What an earlier connection (or run) to this login had to leave behind goes first,
    // beside whatever the caller does next.
    if (SftpUploadLeftovers::shared().has(worker->login())
        || (uploadFolders_ && !uploadFolders_->toSweep(worker->login()).isEmpty()))
        removeSftpUploadLeftovers(worker);
    co_return std::make_shared<ClientSshConnection>(worker);
}
