/*
 * Executes an agent's tool calls on a device over SSH and serves the folder picker, background
 * tasks and skills over the same connection. execute turns a call into a result through dispatch,
 * which connects on demand and passes the arguments to a handler; the handler builds a script and
 * sends it through runRemote. The connection, home folder and working root are set together by
 * connect and cleared together when the connection fails or is closed. File paths are resolved
 * against the working root, whereas skills and folder picking are bounded by the home folder.
 */
#include "agent/remote_tools/agent_remote_tools.h"

#include "agent/model_client/agent_one_shot.h"
#include "agent/records/agent_format_exception.h"
#include "agent/records/agent_json.h"
#include "agent/remote_tools/agent_background_task_scripts.h"
#include "agent/remote_tools/agent_operation_cancelled.h"
#include "agent/remote_tools/agent_patch.h"
#include "agent/remote_tools/agent_remote_scripts.h"
#include "common/signal_await.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {

using Json = nlohmann::ordered_json;
namespace Scripts = AgentRemoteScripts;
namespace Tasks = AgentBackgroundTaskScripts;

// Compared with QString::size(), so it counts UTF-16 code units and not bytes. It bounds written
// content, the text after an edit, and a patch.
constexpr qsizetype kMaxWriteChars = 200000;
// Counts bytes as reported by wc, and is checked before the file's content is transferred.
constexpr qint64 kMaxEditBytes = 1048576;
constexpr qsizetype kMaxCommandChars = 10000;
// One byte more than 65536: receiving this many bytes proves that the file is over 64 KB without
// reading the rest of it.
constexpr int kSkillByteLimit = 65537;

// The call part stays empty in both helpers; execute attaches the call to whatever result comes
// back.
AgentToolResult failed(QString output) { return AgentToolResult{{}, std::move(output), false, {}}; }
AgentToolResult succeeded(QString output) { return AgentToolResult{{}, std::move(output), true, {}}; }

QString stringArgument(const Json &arguments, const char *key) { return AgentJson::text(arguments, key); }

// Throws the SSH exception type for a plain argument error. That does not cost the connection,
// because runRemote alone reacts to the type by dropping it; execute merely turns the message into
// a failed result.
QString requiredArgument(const Json &arguments, const char *key)
{
    const QString value = AgentJson::trimmedText(arguments, key);
    if (value.isEmpty())
        throw SshConnectionException(QStringLiteral("工具参数 %1 不能为空。").arg(QString::fromLatin1(key)));
    return value;
}

qint64 intArgument(const Json &arguments, const char *key, qint64 fallback)
{
    return AgentJson::integer(arguments, key).value_or(fallback);
}

// Accepts both argument spellings. "path" wins when it is not empty; otherwise "file_path" is
// mandatory, and the error message names that key.
QString pathArgument(const Json &arguments)
{
    const QString path = stringArgument(arguments, "path");
    if (!path.isEmpty())
        return path;
    return requiredArgument(arguments, "file_path");
}

bool isValidSkillName(const QString &name)
{
    // One to 64 characters, starting with a letter or digit. A slash cannot occur and a leading
    // dot is excluded, so the name stays a single component of the path readSkill builds and can
    // never be "..".
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$"));
    return rule.match(name).hasMatch();
}

bool isDangerousCommand(const QString &command)
{
    // A word counts only between whitespace or the ends of the text: "sudo reboot" matches and
    // "cat reboot.log" does not. The other two tests are plain substring searches, so "rm -rf
    // /tmp/x" is refused as well.
    static const QRegularExpression words(QStringLiteral("(^|\\s)(mkfs|shutdown|reboot|poweroff|halt)(\\s|$)"));
    const QString lower = command.toLower();
    return words.match(lower).hasMatch() || lower.contains(QStringLiteral("rm -rf /")) ||
           lower.contains(QStringLiteral(":(){:|:&};:"));
}

// When error is set, text has not been filled in and must not be written back.
struct EditOutcome {
    QString text;
    int replacements = 0;
    std::optional<QString> error;
};

// Applies the edits in order to the evolving text; the first failing edit ends it.
EditOutcome applyExactEdits(QString text, const Json &edits)
{
    // Each edit searches the text left by the edits before it, so order matters and a later edit
    // may match text that an earlier one inserted. Entries that are not objects are skipped and do
    // not count as replacements.
    EditOutcome outcome;
    for (const Json &edit : edits) {
        if (!edit.is_object())
            continue;
        const QString oldText = AgentJson::textForm(edit, "old").value_or(AgentJson::text(edit, "old_string"));
        const QString newText = AgentJson::textForm(edit, "new").value_or(AgentJson::text(edit, "new_string"));
        // An empty search text is found at every position without advancing, so the replace-all
        // loop below would never end.
        if (oldText.isEmpty()) {
            outcome.error = QStringLiteral("编辑内容中的 old 不能为空。");
            return outcome;
        }
        const qsizetype first = text.indexOf(oldText);
        if (first < 0) {
            outcome.error = QStringLiteral("未找到要替换的内容：") + oldText;
            return outcome;
        }
        // Searches the old text and builds the result separately, so inserted text is never
        // matched again. Replacing X by XX in "aXbX" finds index 1, appends "aXX" and continues
        // from 2, then finds index 3 and appends "bXX": the result is "aXXbXX" with a count of 2.
        if (AgentJson::isTrue(edit, "replaceAll") || AgentJson::isTrue(edit, "replace_all")) {
            QString result;
            qsizetype from = 0;
            int count = 0;
            for (qsizetype at = first; at >= 0; at = text.indexOf(oldText, from)) {
                result += QStringView(text).mid(from, at - from);
                result += newText;
                from = at + oldText.size();
                ++count;
            }
            result += QStringView(text).mid(from);
            text = result;
            outcome.replacements += count;
        } else {
            // Without the replace-all flag the first occurrence is taken, even if the text
            // contains more of them.
            text.replace(first, oldText.size(), newText);
            outcome.replacements += 1;
        }
    }
    outcome.text = text;
    return outcome;
}

// Takes the pointer by value, so the coroutine's frame keeps the connection alive until the close
// ends, even if the caller drops the task without awaiting it. Errors are swallowed because
// callers are already tearing down or reporting another failure.
QCoro::Task<> closeDetached(std::shared_ptr<SshConnection> connection)
{
    try {
        co_await connection->close();
    } catch (...) {
    }
}

// Settles and clears the pending-connect marker however the connect ends.
struct PendingConnect {
    // Refers to the member itself, so the reset empties pendingConnect_ and ends the waiting loop
    // in connect(). A copy would leave the member set, and later callers would keep waiting.
    std::shared_ptr<AgentOneShot> &slot;
    ~PendingConnect()
    {
        if (slot)
            slot->settle();
        slot.reset();
    }
};

} // namespace

// Opens nothing; the first connect() does that. Without a connector the process-wide shared one is
// used, and without a shared connection each connect goes through the connector.
AgentRemoteTools::AgentRemoteTools(QString host, QString username, QString password,
                                   std::shared_ptr<SshConnection> sharedConnection,
                                   std::shared_ptr<SshConnector> connector, int port)
    : host_(std::move(host)), username_(std::move(username)), password_(std::move(password)), port_(port),
      connector_(connector ? std::move(connector) : ClientSshConnector::shared()),
      sharedConnection_(std::move(sharedConnection))
{
}

AgentRemoteTools::~AgentRemoteTools()
{
    // A destructor cannot await, so the close runs detached. A connection that was handed in
    // belongs to its giver and stays open.
    if (ownsConnection_ && connection_)
        closeDetached(connection_);
}

// Prefers the shared connection, and otherwise opens one with the stored credentials. A candidate
// becomes the current connection only after a probe script has run on it and returned a home
// folder, so a connection that cannot run commands fails here and not in the middle of a tool.
QCoro::Task<> AgentRemoteTools::connect()
{
    // A second caller waits for a connect already under way instead of opening another.
    while (pendingConnect_) {
        // The local copy keeps the object alive during the wait, since the connecting caller
        // clears the member when it finishes. The surrounding loop checks again because another
        // waiter may have started a new attempt in the meantime.
        auto pending = pendingConnect_;
        co_await nextSignal(pending.get(), &AgentOneShot::settledNow);
    }
    // After a wait this means the other caller succeeded. If its attempt failed, this caller goes
    // on to make its own.
    if (connection_)
        co_return;
    pendingConnect_ = std::make_shared<AgentOneShot>();
    // Declared before the first await that follows, so the marker is cleared on success, on a
    // probe failure and when the connector throws.
    PendingConnect marker{pendingConnect_};

    std::shared_ptr<SshConnection> candidate;
    // Remembered for the whole attempt: it later decides both who owns the connection and how a
    // failure is cleaned up.
    const bool shared = sharedConnection_ && !sharedConnectionUnavailable_;
    if (shared) {
        candidate = sharedConnection_;
    } else {
        SshConnectionProfile profile;
        profile.host = host_;
        profile.port = port_;
        profile.username = username_;
        profile.authType = SshAuthenticationType::password;
        profile.password = password_;
        profile.connectTimeout = std::chrono::seconds(12);
        candidate = co_await connector_->connect(profile);
    }
    // C++ forbids co_await inside a catch handler, so the exception is stored there and the close
    // is awaited after the block.
    std::exception_ptr failure;
    try {
        AgentRemoteScriptOptions options;
        options.timeout = std::chrono::seconds(15);
        const QString probeScript = Scripts::homeProbe();
        // Calls the runner directly because runRemote works on connection_, which is not set yet.
        const SshCommandResult probe = co_await runAgentRemoteScript(candidate, probeScript, options);
        const QString out = probe.stdoutText.trimmed();
        if (probe.exitCode != 0 || out.isEmpty())
            throw SshConnectionException(QStringLiteral("无法确定设备工作目录。"));
        // Keeps the first line alone, so further output after the path does not become part of the
        // home folder.
        const QString home = out.section(u'\n', 0, 0).trimmed();
        // These fields change without an await between them, so no other coroutine on this thread
        // sees a connection without its folders. The working root starts at the home folder.
        homeDirectory_ = home;
        workingRoot_ = home;
        connection_ = candidate;
        ownsConnection_ = !shared;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed shared connection is flagged but not closed, since others may use it. This call
    // still fails; the next connect() sees the flag and opens a connection of its own.
    if (shared)
        sharedConnectionUnavailable_ = true;
    else
        co_await closeDetached(candidate);
    std::rethrow_exception(failure);
}

// Compares pointers, so a late failure of a connection that has already been replaced leaves the
// current one alone. Clearing the working root also drops a folder chosen with
// selectWorkingDirectory; the next connect starts at the home folder again. The parameter is a
// reference, so do not pass connection_ itself: the reset would empty it before the close.
void AgentRemoteTools::markConnectionUnavailable(const std::shared_ptr<SshConnection> &failedConnection)
{
    if (failedConnection && failedConnection == sharedConnection_)
        sharedConnectionUnavailable_ = true;
    if (failedConnection && failedConnection == connection_) {
        connection_.reset();
        homeDirectory_.reset();
        workingRoot_.reset();
        if (ownsConnection_) {
            closeDetached(failedConnection);
            ownsConnection_ = false;
        }
    }
}

QCoro::Task<SshCommandResult> AgentRemoteTools::runRemote(QString script, AgentRemoteScriptOptions options)
{
    // A local copy, since the member may be cleared or replaced by another coroutine while the
    // script runs. It also tells the handler below exactly which connection failed.
    const auto connection = connection_;
    if (!connection)
        throw SshConnectionException(QStringLiteral("SSH 尚未连接。"));
    try {
        co_return co_await runAgentRemoteScript(connection, std::move(script), std::move(options));
    } catch (const AgentRemoteCommandTimeout &) {
        // Must stand before the base-class handler. A script that ran too long says nothing
        // against the connection, so connection and working root are kept.
        throw;
    } catch (const SshConnectionException &) {
        // A transport failure clears the state here, and that makes the next tool call reconnect.
        // The failed script is not repeated, because it may already have had effects on the
        // device.
        markConnectionUnavailable(connection);
        throw;
    }
}

// The common last step for handlers whose script output is the answer as it stands. It keeps the
// default time limit of 45 seconds.
QCoro::Task<AgentToolResult> AgentRemoteTools::runTool(QString script, std::shared_ptr<CancelSignal> cancelSignal)
{
    AgentRemoteScriptOptions options;
    options.cancelSignal = std::move(cancelSignal);
    const SshCommandResult result = co_await runRemote(script, options);
    co_return agentCommandResult(result);
}

// Reports failures as results, so the model can read them and react. The call is taken by value
// because dispatch holds references into it across its awaits.
QCoro::Task<AgentToolResult> AgentRemoteTools::execute(AgentToolCall call, std::shared_ptr<CancelSignal> cancelSignal)
{
    AgentToolResult result;
    try {
        result = co_await dispatch(call, std::move(cancelSignal));
    } catch (const AgentOperationCancelled &) {
        // Cancellation has to leave as an exception; the catch-all handler below would otherwise
        // report it as an ordinary failed tool.
        throw;
    } catch (const SshConnectionException &error) {
        result = failed(error.message());
    } catch (const OrvexException &error) {
        result = failed(QStringLiteral("远程工具执行失败：") + error.toString());
    } catch (...) {
        result = failed(QStringLiteral("远程工具执行失败：工具没有正常完成。"));
    }
    co_return result.copyWithCall(call);
}

bool AgentRemoteTools::isFileMutation(const AgentToolCall &call)
{
    // Holds both spellings of the writing tools. A new tool that changes files has to be added
    // here as well as in dispatch, or callers of this test will not recognise it.
    static const QSet<QString> names{QStringLiteral("write_file"), QStringLiteral("Write"),
                                     QStringLiteral("edit_file"),  QStringLiteral("Edit"),
                                     QStringLiteral("MultiEdit"),  QStringLiteral("ApplyPatch")};
    return names.contains(call.name);
}

bool AgentRemoteTools::isCommandExecution(const AgentToolCall &call)
{
    return call.name == QStringLiteral("run_command") || call.name == QStringLiteral("Bash");
}

QCoro::Task<AgentToolResult> AgentRemoteTools::dispatch(const AgentToolCall &call,
                                                        std::shared_ptr<CancelSignal> cancelSignal)
{
    const QString &name = call.name;
    const Json &arguments = call.arguments;
    // Handled before connect(), so fetching a web page works while the device cannot be reached.
    if (name == QStringLiteral("web_fetch") || name == QStringLiteral("WebFetch"))
        co_return co_await fetchUrl(arguments, cancelSignal);
    // The handlers below rely on this call for workingRoot_ and do not connect for themselves,
    // apart from skill loading, which does so through readSkill.
    co_await connect();
    if (name == QStringLiteral("get_device_info")) {
        const QString script = Scripts::deviceInfo();
        co_return co_await runTool(script, cancelSignal);
    }
    if (name == QStringLiteral("Skill"))
        co_return co_await loadSkill(arguments);
    if (name == QStringLiteral("list_directory")) {
        // resolvePath throws when there is no working root, which makes the dereference in the
        // next statement valid. The other path handlers use the same order.
        const QString target = Scripts::resolvePath(workingRoot_, stringArgument(arguments, "path"));
        const QString script =
            Scripts::guardedExistingPath(target, QStringLiteral("ls -la -- \"$ORVEXDECK_RESOLVED_PATH\""), *workingRoot_);
        co_return co_await runTool(script, cancelSignal);
    }
    if (name == QStringLiteral("read_file") || name == QStringLiteral("Read"))
        co_return co_await readFile(arguments, cancelSignal);
    if (name == QStringLiteral("search_files") || name == QStringLiteral("Grep"))
        co_return co_await searchFiles(arguments, cancelSignal);
    if (name == QStringLiteral("find_files") || name == QStringLiteral("Glob"))
        co_return co_await findFiles(arguments, cancelSignal);
    if (name == QStringLiteral("write_file") || name == QStringLiteral("Write")) {
        const QString path = pathArgument(arguments);
        const QString content = stringArgument(arguments, "content");
        co_return co_await writeFile(path, content, cancelSignal);
    }
    if (name == QStringLiteral("edit_file") || name == QStringLiteral("Edit") || name == QStringLiteral("MultiEdit"))
        co_return co_await editFile(arguments, cancelSignal);
    if (name == QStringLiteral("ApplyPatch"))
        co_return co_await applyPatch(arguments, cancelSignal);
    if (name == QStringLiteral("run_command") || name == QStringLiteral("Bash"))
        co_return co_await runCommand(arguments, cancelSignal);
    // Only acknowledges the call; the submitted list is neither checked nor stored here.
    if (name == QStringLiteral("update_tasks") || name == QStringLiteral("TodoWrite"))
        co_return succeeded(QStringLiteral("任务清单已更新。"));
    co_return failed(QStringLiteral("不支持的工具。"));
}

QCoro::Task<AgentToolResult> AgentRemoteTools::readFile(Json arguments, std::shared_ptr<CancelSignal> cancelSignal)
{
    const QString target = Scripts::resolvePath(workingRoot_, pathArgument(arguments));
    const qint64 offset = std::clamp<qint64>(intArgument(arguments, "offset", 0), 0, 1000000);
    const qint64 limit = std::clamp<qint64>(intArgument(arguments, "limit", 500), 1, 2000);
    const QString script = Scripts::guardedExistingPath(target, Scripts::readWindowCommand(offset, limit), *workingRoot_);
    co_return co_await runTool(script, cancelSignal);
}

QCoro::Task<AgentToolResult> AgentRemoteTools::searchFiles(Json arguments,
                                                           std::shared_ptr<CancelSignal> cancelSignal)
{
    // search_files sends "query" and Grep sends "pattern". Trimming is used for the blank test
    // alone, so leading and trailing spaces remain part of the search.
    const QString query = AgentJson::textForm(arguments, "query").value_or(stringArgument(arguments, "pattern"));
    if (query.trimmed().isEmpty())
        co_return failed(QStringLiteral("搜索内容不能为空。"));
    const QString include = AgentJson::trimmedText(arguments, "include");
    const QString target = Scripts::resolvePath(workingRoot_, stringArgument(arguments, "path"));
    const QString script = Scripts::guardedExistingPath(target, Scripts::grepCommand(query, include), *workingRoot_);
    co_return co_await runTool(script, cancelSignal);
}

QCoro::Task<AgentToolResult> AgentRemoteTools::findFiles(Json arguments, std::shared_ptr<CancelSignal> cancelSignal)
{
    const QString pattern = requiredArgument(arguments, "pattern");
    const QString target = Scripts::resolvePath(workingRoot_, stringArgument(arguments, "path"));
    const QString script = Scripts::guardedExistingPath(target, Scripts::findCommand(pattern), *workingRoot_);
    co_return co_await runTool(script, cancelSignal);
}

QCoro::Task<AgentToolResult> AgentRemoteTools::writeFile(QString path, QString content,
                                                         std::shared_ptr<CancelSignal> cancelSignal)
{
    // The limit is tested on the text before encoding; Base64 then adds about a third to the size
    // of the script.
    if (content.size() > kMaxWriteChars)
        co_return failed(QStringLiteral("文件内容超过 200 KB，已拒绝写入。"));
    const QString target = Scripts::resolvePath(workingRoot_, path);
    const QString base64 = QString::fromLatin1(content.toUtf8().toBase64());
    const QString script = Scripts::guardedWrite(*workingRoot_, target, base64);
    co_return co_await runTool(script, cancelSignal);
}

// Works in three scripts: measure, read, write. The replacement itself happens here in memory, and
// a failure in any step before the last leaves the file untouched.
QCoro::Task<AgentToolResult> AgentRemoteTools::editFile(Json arguments, std::shared_ptr<CancelSignal> cancelSignal)
{
    const QString path = pathArgument(arguments);
    const QString target = Scripts::resolvePath(workingRoot_, path);
    Json edits;
    // MultiEdit and edit_file send an array, whereas Edit sends one edit as top-level keys. The
    // latter is wrapped into a one-element array so that both take the same way; keys that are
    // absent stay absent.
    if (const Json *given = AgentJson::member(arguments, "edits")) {
        edits = *given;
    } else {
        Json single = Json::object();
        for (const char *key : {"old_string", "new_string", "replace_all"}) {
            if (const Json *value = AgentJson::member(arguments, key))
                single[key] = *value;
        }
        edits = Json::array({single});
    }
    // Also catches an "edits" value of the wrong type, such as a string or a single object.
    if (!edits.is_array() || edits.empty())
        co_return failed(QStringLiteral("至少需要一处编辑。"));

    AgentRemoteScriptOptions sizeOptions;
    sizeOptions.cancelSignal = cancelSignal;
    const QString sizeScript =
        Scripts::guardedExistingPath(target, QStringLiteral("wc -c -- \"$ORVEXDECK_RESOLVED_PATH\""), *workingRoot_);
    const SshCommandResult sized = co_await runRemote(sizeScript, sizeOptions);
    bool sizeRead = false;
    // wc prints the count followed by the path, so the first field of "1234 /home/u/a.txt" is the
    // size. Empty output gives an empty field, which fails the conversion and is reported below.
    const qint64 size =
        sized.stdoutText.trimmed().split(QRegularExpression(QStringLiteral("\\s+"))).value(0).toLongLong(&sizeRead);
    if (sized.exitCode != 0 || !sizeRead)
        co_return failed(QStringLiteral("无法读取待编辑文件。"));
    // Exactly 1048576 bytes still pass. Measuring first keeps a huge file from being transferred
    // just to be refused.
    if (size > kMaxEditBytes)
        co_return failed(QStringLiteral("文件超过 1 MB，暂不支持精确编辑，请先缩小文件。"));

    AgentRemoteScriptOptions readOptions;
    readOptions.cancelSignal = cancelSignal;
    const QString readScript =
        Scripts::guardedExistingPath(target, QStringLiteral("cat -- \"$ORVEXDECK_RESOLVED_PATH\""), *workingRoot_);
    const SshCommandResult read = co_await runRemote(readScript, readOptions);
    if (read.exitCode != 0)
        co_return failed(QStringLiteral("无法读取待编辑文件。"));

    const EditOutcome edited = applyExactEdits(read.stdoutText, edits);
    if (edited.error)
        co_return failed(*edited.error);
    // A tighter limit than the one for reading: an ASCII file of 300000 characters can be read,
    // but is refused here unless the edits bring it down to 200000.
    if (edited.text.size() > kMaxWriteChars)
        co_return failed(QStringLiteral("编辑后的文件超过 200 KB，已拒绝写入。"));
    const QString base64 = QString::fromLatin1(edited.text.toUtf8().toBase64());
    const QString writeScript = Scripts::guardedWrite(*workingRoot_, target, base64);
    AgentToolResult written = co_await runTool(writeScript, cancelSignal);
    // The count covers all edits together, with each hit of a replace-all edit counted.
    if (written.success)
        written.output += QStringLiteral("\n已完成 %1 处替换。").arg(edited.replacements);
    // Replaces the data with an empty object on success and failure alike.
    written.data = Json::object();
    co_return written;
}

// Has no tool name of its own in dispatch; applyPatch calls it for files that a patch deletes.
QCoro::Task<AgentToolResult> AgentRemoteTools::deleteFile(QString path, std::shared_ptr<CancelSignal> cancelSignal)
{
    const QString target = Scripts::resolvePath(workingRoot_, path);
    const QString script = Scripts::deleteFile(*workingRoot_, target);
    co_return co_await runTool(script, cancelSignal);
}

QCoro::Task<AgentToolResult> AgentRemoteTools::applyPatch(Json arguments, std::shared_ptr<CancelSignal> cancelSignal)
{
    const QString patch = stringArgument(arguments, "patch");
    if (patch.trimmed().isEmpty())
        co_return failed(QStringLiteral("补丁内容不能为空。"));
    if (patch.size() > kMaxWriteChars)
        co_return failed(QStringLiteral("补丁内容超过 200 KB，已拒绝执行。"));
    const QList<AgentPatchChange> changes = parseAgentPatch(patch);
    // Changes run one after another in patch order, and each goes through the path checks of its
    // own handler. The first failure ends the loop and its result is returned; changes made before
    // it stay on the device.
    for (const AgentPatchChange &change : changes) {
        AgentToolResult result;
        if (change.isDeletedFile) {
            result = co_await deleteFile(change.path, cancelSignal);
        } else if (change.isNewFile) {
            // A new file without text is created empty.
            const QString content = change.newText.value_or(QString());
            result = co_await writeFile(change.path, content, cancelSignal);
        } else {
            // Has no "edits" member, so editFile takes its single-edit branch. With no replace_all
            // key, the first occurrence of the old text is the one changed.
            Json edit{{"file_path", change.path.toStdString()},
                      {"old_string", change.oldText.value_or(QString()).toStdString()},
                      {"new_string", change.newText.value_or(QString()).toStdString()}};
            result = co_await editFile(edit, cancelSignal);
        }
        if (!result.success)
            co_return result;
    }
    co_return succeeded(QStringLiteral("已应用 %1 个补丁块。").arg(changes.size()));
}

// Runs as the onCancel step of runCommand, before the cancellation reaches the caller. It bypasses
// runRemote, so a failed stop does not drop the connection, and the short time limit keeps the
// user from waiting long.
QCoro::Task<> AgentRemoteTools::stopTaskQuietly(QString root, QString id)
{
    const auto connection = connection_;
    if (!connection)
        co_return;
    try {
        AgentRemoteScriptOptions options;
        options.timeout = std::chrono::seconds(5);
        const QString script = Tasks::stop(root, id);
        co_await runAgentRemoteScript(connection, script, options);
    } catch (...) {
    }
}

// Starts the command as a task with its own id and waits for a limited time. The script then
// reports either the finished command or, by a marker line, that it goes on in the background.
QCoro::Task<AgentToolResult> AgentRemoteTools::runCommand(Json arguments, std::shared_ptr<CancelSignal> cancelSignal)
{
    const QString command = requiredArgument(arguments, "command");
    // The NUL test is needed because a shell script cannot carry that character inside a command.
    if (command.size() > kMaxCommandChars || command.contains(QChar(u'\0')))
        co_return failed(QStringLiteral("命令长度或内容不合法，已拒绝执行。"));
    if (isDangerousCommand(command))
        co_return failed(QStringLiteral("该命令可能破坏设备或系统，已拒绝执行。"));
    const int wait = int(std::clamp<qint64>(intArgument(arguments, "timeout_seconds", 60), 1, 60));
    const QString id = Tasks::newTaskId();
    const QString root = *workingRoot_;
    AgentRemoteScriptOptions options;
    // Ten seconds beyond the script's own wait, so that it can report a background task before the
    // SSH time limit strikes: a wait of 60 gives a limit of 70.
    options.timeout = std::chrono::seconds(wait + 10);
    options.cancelSignal = cancelSignal;
    // Captures root and id by value, because workingRoot_ may have changed or been cleared by the
    // time the cancellation arrives.
    options.onCancel = [this, root, id]() { return stopTaskQuietly(root, id); };
    const QString script = Tasks::start(root, id, command, wait);
    const SshCommandResult result = co_await runRemote(script, options);
    // The marker must be followed by a tab and this call's id, so a command that merely prints the
    // marker text is not mistaken for a background task.
    if (result.exitCode == 0 && result.stdoutText.contains(Tasks::kBackgroundMarker + u'\t' + id)) {
        AgentToolResult background = succeeded(
            QStringLiteral("命令仍在运行，已转为后台任务。\n后台任务：%1\n命令：%2").arg(id, command));
        background.data = Json{{"background_task", true},
                               {"backgroundTaskId", id.toStdString()},
                               {"status", "running"},
                               {"command", command.toStdString()}};
        co_return background;
    }
    co_return agentCommandResult(result);
}

QCoro::Task<QList<AgentBackgroundTask>> AgentRemoteTools::listBackgroundTasks()
{
    co_await connect();
    // Uses the current working root, the same value runCommand hands to the start script.
    const QString script = Tasks::list(*workingRoot_);
    const AgentRemoteScriptOptions options;
    const SshCommandResult result = co_await runRemote(script, options);
    if (result.exitCode != 0)
        throw SshConnectionException(QStringLiteral("无法读取设备后台任务。"));
    co_return Tasks::parseListing(result.stdoutText);
}

// The id is checked before connecting, since it becomes part of a script. Failures are thrown here
// because this method is not called through execute, which would turn them into results.
QCoro::Task<> AgentRemoteTools::stopBackgroundTask(QString id)
{
    if (!Tasks::isValidTaskId(id))
        throw SshConnectionException(QStringLiteral("后台任务标识不合法。"));
    co_await connect();
    AgentRemoteScriptOptions options;
    options.timeout = std::chrono::seconds(8);
    const QString script = Tasks::stop(*workingRoot_, id);
    const SshCommandResult result = co_await runRemote(script, options);
    if (result.exitCode != 0) {
        // The script's own error text is preferred, with the fixed message as a fallback when it
        // printed nothing.
        const QString message = result.stderrText.trimmed();
        throw SshConnectionException(message.isEmpty() ? QStringLiteral("无法停止设备后台任务。") : message);
    }
}

// Lists the sub-folders of a path for the folder picker. Here "~" means the home folder, while
// resolvePath takes it as the working root; other relative paths start at the working root in
// both.
QCoro::Task<AgentRemoteDirectoryListing> AgentRemoteTools::listDirectories(QString path)
{
    co_await connect();
    const QString trimmed = path.trimmed();
    if (trimmed.contains(QChar(u'\0')) || trimmed.contains(u'\n') || trimmed.contains(u'\r'))
        throw SshConnectionException(QStringLiteral("文件夹路径包含无效字符。"));
    const QString home = *homeDirectory_;
    QString candidate;
    if (trimmed.isEmpty() || trimmed == QStringLiteral("."))
        candidate = *workingRoot_;
    else if (trimmed == QStringLiteral("~"))
        candidate = home;
    else if (trimmed.startsWith(QStringLiteral("~/")))
        candidate = home + u'/' + trimmed.mid(2);
    else if (trimmed.startsWith(u'/'))
        candidate = trimmed;
    else
        candidate = *workingRoot_ + u'/' + trimmed;

    // The boundary is the home folder, so the picker can climb above the current working root but
    // not above the home.
    const QString script = Scripts::listDirectories(home, candidate);
    const AgentRemoteScriptOptions options;
    const SshCommandResult result = co_await runRemote(script, options);
    if (result.exitCode != 0) {
        const QString message = result.stderrText.trimmed();
        throw SshConnectionException(message.isEmpty() ? QStringLiteral("无法读取设备文件夹。") : message);
    }
    std::optional<QString> folder;
    QStringList directories;
    // Two symlinks, or a link and its folder, can resolve to the same path; the set keeps the
    // first and preserves the order of arrival.
    QSet<QString> seen;
    // One base64 stream of records: kind, a tab, the path, a NUL.
    QByteArray encoded = result.stdoutText.toLatin1();
    // base64 wraps its output into lines, and the strict decoding option below would reject the
    // line breaks.
    encoded.removeIf([](char c) { return c == '\n' || c == '\r' || c == ' '; });
    const auto stream = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!stream)
        throw SshConnectionException(QStringLiteral("设备返回的文件夹列表无效。"));
    // The NUL after the last record leaves an empty piece at the end, which the missing tab
    // filters out. A record "DIR", tab, "/home/u/src" has its tab at index 3, so the kind is DIR
    // and the rest is the path.
    for (const QByteArray &record : stream.decoded.split('\0')) {
        const qsizetype tab = record.indexOf('\t');
        if (tab < 0)
            continue;
        const QByteArray kind = record.left(tab);
        // A new decoder for each record, so that one badly encoded name is skipped without
        // affecting the others.
        QStringDecoder strict(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        // decode() works lazily; the conversion to QString runs it, and only then does hasError()
        // below have a meaning.
        const QString value = QString(strict.decode(record.mid(tab + 1))).trimmed();
        if (strict.hasError() || value.isEmpty() || value.contains(QChar(u'\0')) || value.contains(u'\n') ||
            value.contains(u'\r'))
            continue;
        // Repeats the script's boundary test on the returned text, with the slash keeping out
        // siblings such as /home/u2 when the home is /home/u.
        if (value != home && !value.startsWith(home + u'/'))
            continue;
        if (kind == "ROOT")
            folder = value;
        else if (kind == "DIR" && !seen.contains(value)) {
            seen.insert(value);
            directories.append(value);
        }
    }
    // A stream without a ROOT record is treated as invalid, whereas one without DIR records is
    // simply a folder with nothing to list.
    if (!folder)
        throw SshConnectionException(QStringLiteral("设备返回的文件夹列表无效。"));
    co_return AgentRemoteDirectoryListing(*folder, home, directories);
}

QCoro::Task<QString> AgentRemoteTools::selectWorkingDirectory(QString path)
{
    const AgentRemoteDirectoryListing listing = co_await listDirectories(std::move(path));
    // Takes the path the device returned and not the one given, so the root has its symlinks
    // resolved. It applies to later tool calls until the connection is closed or lost.
    workingRoot_ = listing.path();
    co_return QString(listing.path());
}

QCoro::Task<AgentToolResult> AgentRemoteTools::fetchUrl(Json arguments, std::shared_ptr<CancelSignal> cancelSignal)
{
    const QString url = AgentJson::trimmedText(arguments, "url");
    if (url.isEmpty())
        co_return failed(QStringLiteral("工具参数 url 不能为空。"));
    // A request for 50 characters becomes 1000 and one for 50000 becomes 20000.
    const int maxChars = int(std::clamp<qint64>(intArgument(arguments, "max_chars", 12000), 1000, 20000));
    co_return co_await webFetcher_.fetch(url, maxChars, std::move(cancelSignal));
}

// Returns nothing for an invalid name, a failed read or a blank file, so callers cannot tell these
// apart. A file over the size limit throws instead, because a truncated skill would look complete.
QCoro::Task<std::optional<QString>> AgentRemoteTools::readSkill(QString name)
{
    if (!isValidSkillName(name))
        co_return std::nullopt;
    co_await connect();
    const QString home = *homeDirectory_;
    const QString path = home + QStringLiteral("/.orvexdeck/skills/") + name + QStringLiteral("/SKILL.md");
    // Bounded by the home folder and not the working root; otherwise skills would be out of reach
    // once a narrower folder has been selected.
    const QString script = Scripts::guardedExistingPath(
        path, QStringLiteral("head -c %1 -- \"$ORVEXDECK_RESOLVED_PATH\"").arg(kSkillByteLimit), home);
    const AgentRemoteScriptOptions options;
    const SshCommandResult result = co_await runRemote(script, options);
    if (result.exitCode != 0 || result.stdoutText.trimmed().isEmpty())
        co_return std::nullopt;
    if (result.stdoutText.toUtf8().size() >= kSkillByteLimit)
        throw AgentFormatException(QStringLiteral("Skill 超过 64 KB。"));
    co_return std::optional<QString>(result.stdoutText);
}

QCoro::Task<AgentToolResult> AgentRemoteTools::loadSkill(Json arguments)
{
    const QString name = requiredArgument(arguments, "skill");
    // Tested again although readSkill does so too, to tell the model that the name is malformed
    // rather than missing.
    if (!isValidSkillName(name))
        co_return failed(QStringLiteral("Skill 名称不合法，请使用设备可用 Skill 列表中的准确名称。"));
    const std::optional<QString> skill = co_await readSkill(name);
    if (!skill)
        co_return failed(QStringLiteral("设备上没有找到 Skill：%1。请重新读取可用 Skill 列表。").arg(name));
    QStringList lines{QStringLiteral("已加载设备 Skill：%1。").arg(name)};
    const QString extra = AgentJson::trimmedText(arguments, "args");
    if (!extra.isEmpty())
        lines.append(QStringLiteral("本次任务补充：") + extra);
    // The blank line sets the status lines apart from the skill's text, and the tags around that
    // text show the model where it begins and ends.
    lines.append(QString());
    lines.append(QStringLiteral("<orvexdeck_skill name=\"%1\">").arg(name));
    lines.append(skill->trimmed());
    lines.append(QStringLiteral("</orvexdeck_skill>"));
    lines.append(QString());
    lines.append(QStringLiteral("请按照该 Skill 的流程继续当前任务，同时遵守 OrvexDeck 的权限、路径和安全规则。"));
    co_return succeeded(lines.join(u'\n'));
}

QCoro::Task<> AgentRemoteTools::close()
{
    // Copies are taken and the fields cleared before the await, so a call arriving during the
    // close finds no connection and opens a new one instead of using the one going down.
    const auto connection = connection_;
    const bool owned = ownsConnection_;
    connection_.reset();
    homeDirectory_.reset();
    workingRoot_.reset();
    ownsConnection_ = false;
    webFetcher_.close();
    // A shared connection is merely let go. The flag marking it as unavailable is left as it was,
    // so a later connect() still avoids one that has failed.
    if (owned && connection)
        co_await closeDetached(connection);
}
