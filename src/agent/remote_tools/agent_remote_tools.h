#pragma once

#include "common/cancel_signal.h"
#include "agent/records/agent_tool_call.h"
#include "agent/records/agent_tool_result.h"
#include "agent/remote_tools/agent_remote_directory_listing.h"
#include "agent/remote_tools/agent_remote_script_runner.h"
#include "agent/remote_tools/agent_web_fetcher.h"
#include "agent/timeline/agent_background_task.h"
#include "device_tools/ssh/ssh_connection.h"

#include <QList>
#include <QString>

#include <memory>

class AgentOneShot;
#include <optional>

// Carries out the agent's tool calls on a network robot over SSH. Every tool is one
// generated script; everything a tool reads or writes lies inside the working root,
// a folder inside the login's home folder (the home folder until one is selected).
class AgentRemoteTools {
public:
    using Json = nlohmann::ordered_json;

    // Nothing happens on the network before the first operation. The shared connection
    // belongs to the device session and is never closed here; connector and port are
    // those of connections opened here.
    AgentRemoteTools(QString host, QString username, QString password,
                     std::shared_ptr<SshConnection> sharedConnection = nullptr,
                     std::shared_ptr<SshConnector> connector = nullptr, int port = 22);
    ~AgentRemoteTools();

    QCoro::Task<> connect();
    QCoro::Task<AgentToolResult> execute(AgentToolCall call, std::shared_ptr<CancelSignal> cancelSignal = nullptr);
    static bool isFileMutation(const AgentToolCall &call);
    static bool isCommandExecution(const AgentToolCall &call);

    QCoro::Task<QString> selectWorkingDirectory(QString path);
    QCoro::Task<AgentRemoteDirectoryListing> listDirectories(QString path);
    QCoro::Task<QList<AgentBackgroundTask>> listBackgroundTasks();
    QCoro::Task<> stopBackgroundTask(QString id);
    // The skill's text; nothing for an invalid name or a missing, empty or unreadable skill.
    QCoro::Task<std::optional<QString>> readSkill(QString name);
    QCoro::Task<> close();

    // False before connect and once an SSH failure dropped the connection.
    bool hasConnection() const { return bool(connection_); }
    const std::optional<QString> &homeDirectory() const { return homeDirectory_; }
    const std::optional<QString> &workingRoot() const { return workingRoot_; }

    AgentWebFetcher &webFetcher() { return webFetcher_; }

private:
    QCoro::Task<AgentToolResult> dispatch(const AgentToolCall &call, std::shared_ptr<CancelSignal> cancelSignal);
    QCoro::Task<SshCommandResult> runRemote(QString script, AgentRemoteScriptOptions options);
    QCoro::Task<AgentToolResult> runTool(QString script, std::shared_ptr<CancelSignal> cancelSignal);
    void markConnectionUnavailable(const std::shared_ptr<SshConnection> &failed);

    QCoro::Task<AgentToolResult> readFile(Json arguments, std::shared_ptr<CancelSignal> cancelSignal);
    QCoro::Task<AgentToolResult> searchFiles(Json arguments, std::shared_ptr<CancelSignal> cancelSignal);
    QCoro::Task<AgentToolResult> findFiles(Json arguments, std::shared_ptr<CancelSignal> cancelSignal);
    QCoro::Task<AgentToolResult> writeFile(QString path, QString content,
                                           std::shared_ptr<CancelSignal> cancelSignal);
    QCoro::Task<AgentToolResult> editFile(Json arguments, std::shared_ptr<CancelSignal> cancelSignal);
    QCoro::Task<AgentToolResult> deleteFile(QString path, std::shared_ptr<CancelSignal> cancelSignal);
    QCoro::Task<AgentToolResult> applyPatch(Json arguments, std::shared_ptr<CancelSignal> cancelSignal);
    QCoro::Task<AgentToolResult> runCommand(Json arguments, std::shared_ptr<CancelSignal> cancelSignal);
    QCoro::Task<AgentToolResult> fetchUrl(Json arguments, std::shared_ptr<CancelSignal> cancelSignal);
    QCoro::Task<AgentToolResult> loadSkill(Json arguments);
    QCoro::Task<> stopTaskQuietly(QString root, QString id);

    QString host_;
    QString username_;
    QString password_;
    int port_;
    std::shared_ptr<SshConnector> connector_;
    std::shared_ptr<SshConnection> sharedConnection_;
    std::shared_ptr<SshConnection> connection_;
    bool ownsConnection_ = false;
    bool sharedConnectionUnavailable_ = false;
    std::optional<QString> homeDirectory_;
    std::optional<QString> workingRoot_;
    AgentWebFetcher webFetcher_;
    // Set while a connect is under way; later callers wait for it.
    std::shared_ptr<AgentOneShot> pendingConnect_;
};
