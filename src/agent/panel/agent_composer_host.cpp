/*
 * Rebuilds the composer whenever its session changes: setSession deletes the old controller,
 * builds one over fresh services if the new object is a chat session, and then notifies the view.
 * The controller has no parent, so the host must delete it itself.
 */
#include "agent/panel/agent_composer_host.h"

#include "agent/attachments/quick_agent_file_open_dialog.h"
#include "agent/attachments/system_agent_attachment_picker.h"
#include "agent/attachments/system_agent_clipboard_reader.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QWindow>

AgentComposerHost::AgentComposerHost(QObject *parent) : QObject(parent) {}

AgentComposerHost::~AgentComposerHost() { delete controller_; }

void AgentComposerHost::setSession(QObject *session)
{
    auto *chat = qobject_cast<AgentChatSession *>(session);
    // Only an unchanged session that still has its controller is left alone; a null session always
    // goes on and notifies.
    if (chat == session_ && controller_)
        return;
    session_ = chat;
    delete controller_;
    controller_ = nullptr;
    if (chat) {
        QWindow *window = QGuiApplication::focusWindow();
        // Without a focused window the file dialog gets the first top-level one, or null if there
        // is none.
        if (!window && !QGuiApplication::topLevelWindows().isEmpty())
            window = QGuiApplication::topLevelWindows().first();
        AgentComposerServices services;
        services.picker = std::make_shared<SystemAgentAttachmentPicker>(
            std::make_shared<QuickAgentFileOpenDialog>(qmlEngine(this), window));
        services.reader = std::make_shared<AgentAttachmentReader>();
        services.clipboard = std::make_shared<SystemAgentClipboardReader>();
        services.makeSpeechRecognizer = [] { return makeSystemSpeechRecognizer(); };
        controller_ = new AgentComposerController(chat, std::move(services));
        QQmlEngine::setObjectOwnership(controller_, QQmlEngine::CppOwnership);
    }
    emit controllerChanged();
}
