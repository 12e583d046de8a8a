/*
 * Runs the fact script and the systemctl switches through one shell login, which dispose closes at
 * the end.
 */
#include "brevian/brevian_system_service.h"

#include "common/shell_quote.h"

BrevianSystemService::BrevianSystemService(SshShellLogin login) : shell_(std::move(login)) {}

QCoro::Task<BrevianSystemInfo> BrevianSystemService::fetch()
{
    auto running = shell_.run(brevianSystemInfoScript());
    // The run's success is not checked here; facts absent from its output simply stay missing.
    const SshShellRun run = co_await running;
    co_return BrevianSystemInfo::parse(run.output);
}

QCoro::Task<bool> BrevianSystemService::setService(QString unit, bool start)
{
    const QString command = QStringLiteral("systemctl ") + (start ? QStringLiteral("start ") : QStringLiteral("stop "))
                            + shellQuote(unit);
    auto running = shell_.runPrivileged(command);
    const SshShellRun run = co_await running;
    co_return run.succeeded();
}

QCoro::Task<> BrevianSystemService::dispose(std::shared_ptr<BrevianSystemService> service)
{
    // The by-value shared_ptr lives in the coroutine frame, so shell_ outlasts its own closing.
    auto closing = service->shell_.close();
    co_await closing;
}
