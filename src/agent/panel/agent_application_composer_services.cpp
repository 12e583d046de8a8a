/*
 * Assembles the service set that AgentComposerController is constructed with; settingsDialog is
 * left unset, so the controller's constructor creates its own opener.
 */
#include "agent/panel/agent_application_composer_services.h"

#include "agent/attachments/quick_agent_file_open_dialog.h"
#include "agent/attachments/system_agent_attachment_picker.h"
#include "agent/attachments/system_agent_clipboard_reader.h"

#include <QGuiApplication>
#include <QWindow>

AgentComposerServices applicationAgentComposerServices(QQmlEngine *engine)
{
    QWindow *window = QGuiApplication::focusWindow();
    // With no window in focus, the first top-level window stands in; with no windows at all, the
    // dialog is given null.
    if (!window && !QGuiApplication::topLevelWindows().isEmpty())
        window = QGuiApplication::topLevelWindows().first();
    AgentComposerServices services;
    services.picker = std::make_shared<SystemAgentAttachmentPicker>(std::make_shared<QuickAgentFileOpenDialog>(engine, window));
    services.reader = std::make_shared<AgentAttachmentReader>();
    services.clipboard = std::make_shared<SystemAgentClipboardReader>();
    services.makeSpeechRecognizer = [] { return makeSystemSpeechRecognizer(); };
    return services;
}
