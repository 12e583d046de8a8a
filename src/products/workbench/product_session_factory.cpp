/*
 * Creates the tool sessions of a workbench and wraps each one with the callbacks its holder needs.
 * The sessions are made without a parent here, and the returned dispose callback is what ends and
 * deletes them. Callbacks that may run later than that hold a QPointer and fall back to an empty
 * result once the session is gone.
 */
#include "products/workbench/product_session_factory.h"

#include "agent/session/agent_chat_session.h"
#include "code/code_workspace_session.h"
#include "code/completion/agent_model_code_completion_provider.h"
#include "workbench/file_transfer/file_transfer_session.h"
#include "workbench/remote_desktop/remote_desktop_session.h"

ProductToolSession ProductSessionFactory::remoteDesktop(const WorkbenchDeviceLogin &login)
{
    auto *session = new RemoteDesktopSession(login);
    // The callback holds a raw pointer, so it may run only once. deleteLater() puts the deletion
    // off until control returns to the event loop, letting calls already on the stack finish
    // first.
    return {session, [session] {
                session->dispose();
                session->deleteLater();
            }};
}

ProductToolSession ProductSessionFactory::fileTransfer(const WorkbenchDeviceLogin &login)
{
    auto *session = new FileTransferSession(login);
    return {session, [session] {
                session->dispose();
                session->deleteLater();
            }};
}

ProductCodeWorkspaceSession ProductSessionFactory::codeWorkspace(const WorkbenchDeviceLogin &login,
                                                                  const QString &preferenceKey)
{
    auto *session = new CodeWorkspaceSession(login, preferenceKey);
    ProductCodeWorkspaceSession made;
    made.object = session;
    made.dispose = [session] {
        session->dispose();
        session->deleteLater();
    };
    // The path may be asked for after disposal; the guard then yields an empty string.
    made.rootPath = [guarded = QPointer<CodeWorkspaceSession>(session)] {
        return guarded ? guarded->rootPath() : QString();
    };
    return made;
}

namespace {

// As a free function it keeps the guard in the coroutine's own frame. In a coroutine lambda the
// capture would live in the closure, which can be destroyed while the task is suspended.
QCoro::Task<> initializeAgent(QPointer<AgentChatSession> session)
{
    if (!session)
        co_return;
    QCoro::Task<> initializing = session->initialize();
    co_await std::move(initializing);
}

QCoro::Task<bool> changeAgentDirectory(QPointer<AgentChatSession> session, QString path)
{
    if (!session)
        co_return false;
    // The session is not touched after the wait, since it may be deleted by then.
    QCoro::Task<bool> changing = session->changeWorkingDirectory(std::move(path));
    const bool changed = co_await std::move(changing);
    co_return changed;
}

} // namespace

// The agent works over the hub's login to the device; a workbench opened without one
// (no device behind it) has no agent, and its panel says so.
ProductAgentSession ProductSessionFactory::agent(const WorkbenchDeviceLogin &login, const QString &conversationKey)
{
    if (!login.sharedConnection)
        return {};
    AgentChatSession::Options options;
    options.sshPort = login.port;
    options.connector = login.connector;
    auto *session = new AgentChatSession(conversationKey, login.host, login.password, login.username, nullptr,
                                         login.sharedConnection, options);
    // Shared by the three callbacks below, each of which copies it. Once the session is deleted,
    // initialising does nothing, the settings are default ones and a directory change reports
    // false.
    const QPointer<AgentChatSession> guarded(session);
    ProductAgentSession made;
    made.object = session;
    made.dispose = [session] {
        session->dispose();
        session->deleteLater();
    };
    made.initialize = [guarded] { return initializeAgent(guarded); };
    made.settings = [guarded] { return guarded ? guarded->settings() : AgentSettings{}; };
    made.changeWorkingDirectory = [guarded](QString path) { return changeAgentDirectory(guarded, std::move(path)); };
    return made;
}

// Completions come from the model the user set up for the device's agent; without one
// the loader fails and the editor simply shows no suggestion.
ProductToolSession ProductSessionFactory::codeCompletion(ProductSettingsLoader loadSettings)
{
    // The loader is moved into the provider, which is disposed and deleted in the same way as the
    // sessions above.
    auto *provider = new AgentModelCodeCompletionProvider(std::move(loadSettings));
    return {provider, [provider] {
                provider->dispose();
                provider->deleteLater();
            }};
}
