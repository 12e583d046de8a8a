/*
 * Runs each action-group operation over its own SSH connection: connect, find the folder, run one
 * command, close. Methods that take a name check it first, so a refused name fails before any
 * connection is made. They hand runInFolder a lambda that builds the command once the folder is
 * known, then judge or parse the result. The login and the cached folder sit in a shared block
 * that the running coroutines hold themselves, so they need nothing from the store object after
 * their first await.
 */
#include "brevian/brevian_action_group_store.h"

#include "brevian/brevian_action_group_commands.h"
#include "brevian/brevian_action_group_exception.h"

namespace {

const QString kBrevianReadFailed = QStringLiteral("读取动作组失败，请检查设备连接后重试。");
const QString kBrevianSaveFailed = QStringLiteral("保存动作组失败，请检查设备连接后重试。");
const QString kBrevianNoFolder = QStringLiteral("无法在设备上创建动作组文件夹（ActionGroups）。");

// Blank error text becomes no detail, so the exception's text does not end in empty parentheses.
std::optional<QString> brevianErrorDetail(const SshCommandResult &result)
{
    const QString detail = result.stderrText.trimmed();
    if (detail.isEmpty())
        return std::nullopt;
    return detail;
}

} // namespace

// The folder starts unknown and is filled in by the first operation that finds or creates it.
BrevianActionGroupStore::BrevianActionGroupStore(SshShellLogin login)
    : shared_(std::make_shared<Shared>(Shared{std::move(login), std::nullopt}))
{
}

QCoro::Task<QString> BrevianActionGroupStore::locate(std::shared_ptr<Shared> shared,
                                                     std::shared_ptr<SshConnection> connection)
{
    // A copy: co_return may move from what it is given.
    if (shared->folder) {
        QString cached = *shared->folder;
        co_return cached;
    }
    // Only the printed text decides here, not the exit code: empty output means no folder was
    // found, and one is then created in the home folder.
    auto finding = connection->runCommand(brevianLocateGroupFolderCommand());
    QString folder = (co_await finding).stdoutText.trimmed();
    if (folder.isEmpty()) {
        auto creating = connection->runCommand(brevianCreateGroupFolderCommand());
        folder = (co_await creating).stdoutText.trimmed();
    }
    if (folder.isEmpty())
        throw BrevianActionGroupException(kBrevianNoFolder);
    // Stored only on success, so after a failure the next operation searches again; once set,
    // later calls skip both commands.
    shared->folder = folder;
    co_return QString(folder);
}

QCoro::Task<SshCommandResult> BrevianActionGroupStore::runInFolder(std::shared_ptr<Shared> shared,
                                                                   std::function<QString(const QString &)> command)
{
    // This stays outside the try block: if connecting fails, there is no connection to close.
    auto connecting = connectShellLogin(shared->login, kConnectTimeout);
    std::shared_ptr<SshConnection> connection = co_await connecting;

    // C++ does not allow co_await inside a catch block, so a failure is kept here and rethrown
    // once the connection has been closed.
    std::exception_ptr failure;
    SshCommandResult result;
    try {
        auto locating = locate(shared, connection);
        const QString folder = co_await locating;
        auto running = connection->runCommand(command(folder));
        result = co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    auto closing = connection->close();
    co_await closing;
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<QStringList> BrevianActionGroupStore::list()
{
    auto running = runInFolder(shared_, [](const QString &folder) { return brevianListGroupsCommand(folder); });
    const SshCommandResult result = co_await running;
    co_return brevianParseGroupNames(result.stdoutText);
}

QCoro::Task<QList<BrevianActionRow>> BrevianActionGroupStore::read(QString name)
{
    const QString group = brevianActionGroupName(name);
    auto running =
        runInFolder(shared_, [group](const QString &folder) { return brevianReadGroupCommand(folder, group); });
    const SshCommandResult result = co_await running;
    // Rows printed before a failure are not the whole group: loaded and saved back, they
    // would cut it short on the robot.
    if (result.exitCode != 0)
        throw BrevianActionGroupException(kBrevianReadFailed, brevianErrorDetail(result));
    co_return brevianParseActionRows(result.stdoutText);
}

QCoro::Task<> BrevianActionGroupStore::save(QString name, QList<BrevianActionRow> rows)
{
    const QString group = brevianActionGroupName(name);
    // The lambda holds its own copies of the name and rows, because it is called only after the
    // connection is up and the folder is known.
    auto running = runInFolder(shared_, [group, rows](const QString &folder) {
        return brevianSaveGroupCommand(folder, group, rows);
    });
    const SshCommandResult result = co_await running;
    if (result.exitCode != 0)
        throw BrevianActionGroupException(kBrevianSaveFailed, brevianErrorDetail(result));
}

QCoro::Task<> BrevianActionGroupStore::remove(QString name)
{
    const QString group = brevianActionGroupName(name);
    auto running =
        runInFolder(shared_, [group](const QString &folder) { return brevianDeleteGroupCommand(folder, group); });
    co_await running;
}

QCoro::Task<> BrevianActionGroupStore::removeAll()
{
    auto running = runInFolder(shared_, [](const QString &folder) { return brevianDeleteAllGroupsCommand(folder); });
    co_await running;
}
