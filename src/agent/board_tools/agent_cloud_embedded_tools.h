#pragma once

#include "agent/board_tools/agent_build_service.h"
#include "agent/board_tools/agent_embedded_tools.h"
#include "agent/remote_tools/agent_workspace_file.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>

// How long each kind of build service request may take.
struct AgentCloudToolLimits {
    std::chrono::milliseconds tool{std::chrono::seconds(60)};
    // A build runs the compiler in the session: as long as a local compile may take,
    // with time to spare for the service.
    std::chrono::milliseconds build{std::chrono::minutes(15)};
    std::chrono::milliseconds listing{std::chrono::seconds(30)};
    // Downloads (images, archive) are bounded by silence.
    std::chrono::milliseconds downloadSilence{std::chrono::seconds(60)};
};

// The board agent's executor for a cloud build session: the file tools, list_sketches
// and build run in the session over HTTP; flash, restore_factory and the firmware
// records stay here, the records following the service (and the session's earlier
// local builds) and their images downloaded into the local mirror before use.
class AgentCloudEmbeddedTools : public AgentEmbeddedTools {
public:
    using Limits = AgentCloudToolLimits;

    AgentCloudEmbeddedTools(QUrl baseUri, QString board, QString localFirmwareDirectory, AgentEmbeddedWorkspace mirror,
                            AgentFlashBuild flashBuild, QString sessionId, QString token, Limits limits = {});

    QCoro::Task<AgentToolResult> execute(AgentToolCall call,
                                         std::shared_ptr<CancelSignal> cancelSignal = nullptr) override;
    QCoro::Task<> ensureFirmwareRecordsLoaded() override;
    // Downloads the images of the record that are not on disk yet. Network failures
    // throw AgentCloudWorkspaceException; an image the service refuses stays missing.
    QCoro::Task<> stageRecordArtifacts(AgentFirmwareRecord record, std::shared_ptr<CancelSignal> cancelSignal = nullptr);
    QCoro::Task<bool> ensureArtifactsLocal(AgentFirmwareRecord record) override;

    QCoro::Task<QList<AgentWorkspaceFile>> listWorkspaceFiles();
    QCoro::Task<QByteArray> exportWorkspaceArchive();

    const QString &sessionId() const { return sessionId_; }
    const QString &localFirmwareDirectory() const { return localFirmwareDirectory_; }
    AgentBuildService &service() { return service_; }

private:
    QCoro::Task<AgentToolResult> executeInSession(AgentToolCall call, std::shared_ptr<CancelSignal> cancelSignal);
    QCoro::Task<> mirrorFirmwares(std::shared_ptr<CancelSignal> cancelSignal);
    QList<AgentFirmwareRecord> localRecords() const;
    // The body of a session request made for the chat screen; anything but 200 throws.
    QCoro::Task<QByteArray> fetchForScreen(QString path, std::chrono::milliseconds limit,
                                           TimedHttpRequest::Limit limitKind);

    AgentBuildService service_;
    QString sessionId_;
    QString localFirmwareDirectory_;
    Limits limits_;
};
