#pragma once

#include "workbench/session/workbench_device_login.h"

#include "agent/settings/agent_settings.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

// A tool session whose type lives in another area, with how it is disposed.
struct ProductToolSession {
    QObject *object = nullptr; // none: the tool has no session for this device
    std::function<void()> dispose;
};

struct ProductCodeWorkspaceSession : ProductToolSession {
    std::function<QString()> rootPath; // empty until the workspace has started
};

struct ProductAgentSession : ProductToolSession {
    std::function<QCoro::Task<>()> initialize; // runs at most once; later calls join it
    std::function<AgentSettings()> settings;
    // Fails with SshConnectionException while the device is not connected.
    std::function<QCoro::Task<bool>(QString path)> changeWorkingDirectory;
};

using ProductSettingsLoader = std::function<QCoro::Task<AgentSettings>()>;

// Makes the device tool sessions that the workbench keeps beside its two terminal
// sessions. Creating a session never connects it. A tool whose session is not built
// yet has none here, and its panel shows its placeholder.
class ProductSessionFactory {
public:
    virtual ~ProductSessionFactory() = default;

    virtual ProductToolSession remoteDesktop(const WorkbenchDeviceLogin &login);
    virtual ProductToolSession fileTransfer(const WorkbenchDeviceLogin &login);
    virtual ProductCodeWorkspaceSession codeWorkspace(const WorkbenchDeviceLogin &login, const QString &preferenceKey);
    virtual ProductAgentSession agent(const WorkbenchDeviceLogin &login, const QString &conversationKey);
    virtual ProductToolSession codeCompletion(ProductSettingsLoader loadSettings);
};
