#include "products/workbench/product_session_factory.h"

ProductToolSession ProductSessionFactory::remoteDesktop(const WorkbenchDeviceLogin &) { return {}; }

ProductToolSession ProductSessionFactory::fileTransfer(const WorkbenchDeviceLogin &) { return {}; }

ProductCodeWorkspaceSession ProductSessionFactory::codeWorkspace(const WorkbenchDeviceLogin &, const QString &)
{
    return {};
}

ProductAgentSession ProductSessionFactory::agent(const WorkbenchDeviceLogin &, const QString &) { return {}; }

ProductToolSession ProductSessionFactory::codeCompletion(ProductSettingsLoader) { return {}; }
