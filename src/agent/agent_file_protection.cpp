/*
 * Limits a file to reading and writing by its owner by running the external chmod program with
 * mode 600. The blocking function does the work and throws on failure; the coroutine runs it on a
 * pool thread and rethrows the failure to its awaiter.
 */
#include "agent/agent_file_protection.h"

#include "agent/agent_store_exception.h"

#include <QFuture>
#include <QProcess>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>

#include <exception>

void protectAgentFileNow(const QString &path)
{
    const QString program = QStringLiteral("chmod");
    const QStringList arguments{QStringLiteral("600"), path};
    QProcess chmod;
    chmod.start(program, arguments);
    // The -1 means no time limit: the calling thread blocks until chmod ends.
    const bool finished = chmod.waitForFinished(-1);
    if (finished && chmod.exitStatus() == QProcess::NormalExit && chmod.exitCode() == 0)
        return;
    // A program that never started leaves no error output, so the fixed sentence stands in.
    QString message = QString::fromLocal8Bit(chmod.readAllStandardError()).trimmed();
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
