#include "mobile/workspace/mobile_workspace_sections.h"

// A section joins the workspace by naming its view on its own line below; the lines
// stay apart so that sections added on separate branches merge without touching each
// other.
const QList<MobileWorkspaceSection> &mobileWorkspaceSections()
{
    static const QList<MobileWorkspaceSection> sections = {
        {QStringLiteral("overview"), QStringLiteral("概览"), 0xE0FF, // layout-grid
         QStringLiteral("MobileDeviceOverviewPanel.qml")},

        {QStringLiteral("controls"), QStringLiteral("控制"), 0xE29A, // sliders-horizontal
         QStringLiteral("MobileProductControlsSection.qml"), true},

        {QStringLiteral("terminal"), QStringLiteral("终端"), 0xE09A, // command
         QStringLiteral("MobileSshTerminalPanel.qml")},

        {QStringLiteral("files"), QStringLiteral("文件"), 0xE0D7, // folder
         QStringLiteral("MobileFileTransferPanel.qml")},

        {QStringLiteral("code"), QStringLiteral("Code"), 0xE1F9, // pencil
         QStringLiteral("MobileCodeSection.qml")},

        {QStringLiteral("remoteDesktop"), QStringLiteral("桌面"), 0xE11D, // monitor
         QStringLiteral("MobileRemoteDesktopPanel.qml")},

        {QStringLiteral("agent"), QStringLiteral("OrvexCode AI"), 0xE412, // sparkles
         QStringLiteral("MobileAgentPanel.qml")},
    };
    return sections;
}
