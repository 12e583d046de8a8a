/*
 * Awaits the work and logs any std::exception, so a caller may drop the task.
 */
#include "agent/panel/agent_detached_work.h"

#include <QtCore/qdebug.h>

#include <exception>

QCoro::Task<> runDetachedAgentWork(QCoro::Task<> work, const char *context)
{
    try {
        co_await std::move(work);
    } catch (const std::exception &error) {
        qWarning() << context << error.what();
    }
}
