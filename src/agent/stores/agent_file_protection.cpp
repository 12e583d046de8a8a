#include "agent/stores/agent_file_protection.h"

#include "agent/stores/agent_store_exception.h"

#include <QFile>
#include <QFuture>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Runs program with arguments (no shell) and gives its exit code and standard error,
// or none when it could not be started. posix_spawn starts the child without copying
// this process's page tables, as fork() would: the process may hold a large
// conversation in memory, and a fork would hold up every thread while it copies.
std::optional<std::pair<int, QByteArray>> runTool(const QByteArray &program, const QList<QByteArray> &arguments)
{
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<char *> argv;
    QByteArray name = program;
    argv.push_back(name.data());
    QList<QByteArray> copies = arguments;
    for (QByteArray &argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errorPipe[1]);
    if (spawned != 0) {
        ::close(errorPipe[0]);
        return std::nullopt;
    }
    QByteArray errors;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(errorPipe[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        errors.append(buffer, got);
    }
    ::close(errorPipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return std::make_pair(exitCode, errors);
}

} // namespace

void protectAgentFileNow(const QString &path)
{
    const QString program = QStringLiteral("chmod");
    const QStringList arguments{QStringLiteral("600"), path};
    const auto result = runTool(program.toLocal8Bit(), {arguments[0].toLocal8Bit(), QFile::encodeName(path)});
    if (result && result->first == 0)
        return;
    QString message = result ? QString::fromLocal8Bit(result->second).trimmed() : QString();
    if (message.isEmpty())
        message = QStringLiteral("无法保护 Agent 文件权限。");
    throw AgentStoreException(message, QStringList{program} + arguments);
}

QCoro::Task<> protectAgentFile(QString path)
{
    // The failure travels back as a pointer: QtConcurrent only carries QException.
    auto protect = [path]() -> std::exception_ptr {
        try {
            protectAgentFileNow(path);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    };
    QFuture<std::exception_ptr> future = QtConcurrent::run(protect);
    const std::exception_ptr failure = co_await future;
    if (failure)
        std::rethrow_exception(failure);
}
