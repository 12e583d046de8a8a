#pragma once

#include "agent/board_tools/agent_board_services.h"
#include "agent/board_tools/agent_embedded_file_tools.h"
#include "agent/board_tools/agent_embedded_toolchain.h"
#include "agent/board_tools/agent_embedded_workspace.h"
#include "agent/board_tools/agent_firmware_record.h"
#include "common/cancel_signal.h"
#include "agent/records/agent_tool_call.h"
#include "agent/records/agent_tool_definition.h"
#include "agent/records/agent_tool_result.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// The board agent's tool executor: the file tools on one workspace's project copy, the
// local build with its firmware records (kept in the workspace's firmware store with a
// manifest), and the flash handed to the boards experience. Every tool call becomes a
// result; only the user's stop passes through as AgentOperationCancelled.
class AgentEmbeddedTools {
public:
    AgentEmbeddedTools(QString board, AgentFlashBuild flashBuild, AgentEmbeddedToolchain toolchain,
                       AgentEmbeddedWorkspace workspace);
    virtual ~AgentEmbeddedTools() = default;
    AgentEmbeddedTools(const AgentEmbeddedTools &) = delete;
    AgentEmbeddedTools &operator=(const AgentEmbeddedTools &) = delete;

    const AgentEmbeddedWorkspace &workspace() const { return workspace_; }
    const AgentEmbeddedToolchain &toolchain() const { return toolchain_; }
    const QString &board() const { return board_; }
    QString buildPath() const;
    QString firmwareStorePath() const;

    // The catalogue; the flash entry lists the firmware records when there are any.
    QList<AgentToolDefinition> currentDefinitions() const;
    // The environment for the system prompt, as indented JSON.
    QString describe() const;

    virtual QCoro::Task<AgentToolResult> execute(AgentToolCall call,
                                                 std::shared_ptr<CancelSignal> cancelSignal = nullptr);
    // A file of the copy for the chat screen's preview, read through execute.
    QCoro::Task<QString> readWorkspaceFile(QString path);

    // Firmware records, newest first.
    virtual QCoro::Task<> ensureFirmwareRecordsLoaded();
    QList<AgentFirmwareRecord> firmwareRecords() const { return records_; }
    void replaceFirmwareRecords(QList<AgentFirmwareRecord> records);
    QCoro::Task<> deleteFirmwareRecord(QString id);
    QCoro::Task<QString> flashFirmwareRecord(QString id);
    std::optional<AgentFirmwareRecord> resolveFlashRecord(const AgentToolCall &call) const;
    virtual QCoro::Task<bool> ensureArtifactsLocal(AgentFirmwareRecord record);
    // The question asked before a flash or restore_factory call runs.
    QString confirmationPrompt(const AgentToolCall &call) const;

    std::function<void()> onFirmwareRecordsChanged;

    const QList<AgentBuildArtifact> &lastBuildArtifacts() const { return lastBuildArtifacts_; }
    qint64 lastBuildBytes() const { return lastBuildBytes_; }

protected:
    // The local dispatch: every tool of the catalogue; an unknown name throws.
    QCoro::Task<QString> dispatch(AgentToolCall call);
    // A result of the local execution, with the cap, for the given call.
    QCoro::Task<AgentToolResult> executeLocally(AgentToolCall call);

private:
    QCoro::Task<QString> build(QString sketch, QString name);
    QCoro::Task<QString> flash(QString name);
    std::optional<QString> resolveProject(const QString &sketch) const;
    QCoro::Task<> recordFirmware(QString label, QList<AgentBuildArtifact> images, qint64 total);
    void persistFirmwareRecords() const;
    void forgetLastBuild();

    QString board_;
    AgentFlashBuild flashBuild_;
    AgentEmbeddedToolchain toolchain_;
    AgentEmbeddedWorkspace workspace_;
    AgentEmbeddedFileTools files_;
    QList<AgentFirmwareRecord> records_;
    bool recordsLoaded_ = false;
    QList<AgentBuildArtifact> lastBuildArtifacts_;
    qint64 lastBuildBytes_ = 0;
};
