#include "products/workbench/product_session_factory.h"

#include "code/code_workspace_session.h"
#include "code/completion/agent_model_code_completion_provider.h"
#include "workbench/file_transfer/file_transfer_session.h"
#include "workbench/remote_desktop/remote_desktop_session.h"

ProductToolSession ProductSessionFactory::remoteDesktop(const WorkbenchDeviceLogin &login)
{
    auto *session = new RemoteDesktopSession(login);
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
    made.rootPath = [guarded = QPointer<CodeWorkspaceSession>(session)] {
        return guarded ? guarded->rootPath() : QString();
    };
    return made;
}

ProductAgentSession ProductSessionFactory::agent(const WorkbenchDeviceLogin &, const QString &) { return {}; }

// Completions come from the model the user set up for the device's agent; without one
// the loader fails and the editor simply shows no suggestion.
ProductToolSession ProductSessionFactory::codeCompletion(ProductSettingsLoader loadSettings)
{
    auto *provider = new AgentModelCodeCompletionProvider(std::move(loadSettings));
    return {provider, [provider] {
                provider->dispose();
                provider->deleteLater();
            }};
}
