#include "products/workbench/product_session_factory.h"

#include "workbench/file_transfer/file_transfer_session.h"

ProductToolSession ProductSessionFactory::remoteDesktop(const WorkbenchDeviceLogin &) { return {}; }

ProductToolSession ProductSessionFactory::fileTransfer(const WorkbenchDeviceLogin &login)
{
    auto *session = new FileTransferSession(login);
    return {session, [session] {
                session->dispose();
                session->deleteLater();
            }};
}

ProductCodeWorkspaceSession ProductSessionFactory::codeWorkspace(const WorkbenchDeviceLogin &, const QString &)
{
    return {};
}

ProductAgentSession ProductSessionFactory::agent(const WorkbenchDeviceLogin &, const QString &) { return {}; }

ProductToolSession ProductSessionFactory::codeCompletion(ProductSettingsLoader) { return {}; }
