/*
 * Passes the layout mode and auto-save between a settings view and the workspace session, keeping
 * no copy: getters read the session on each call and setters write straight to it.
 */
#include "code/views/picker/code_workspace_settings_model.h"

#include "code/code_workspace_session.h"

CodeWorkspaceSettingsModel::CodeWorkspaceSettingsModel(QObject *parent)
    : QObject(parent)
{
}

QObject *CodeWorkspaceSettingsModel::sessionObject() const { return session_.get(); }

void CodeWorkspaceSettingsModel::setSessionObject(QObject *session)
{
    if (session_.follow(session, this, &CodeWorkspaceSettingsModel::changed))
        Q_EMIT changed();
}

QString CodeWorkspaceSettingsModel::layoutMode() const
{
    // Without a session the mode reads as "classic", just as auto-save and busy read as false.
    const bool vscode = session_ && session_->preferences().layoutMode == CodeWorkspaceLayoutMode::vscode;
    return vscode ? QStringLiteral("vscode") : QStringLiteral("classic");
}

bool CodeWorkspaceSettingsModel::autoSave() const { return session_ && session_->autoSave(); }

bool CodeWorkspaceSettingsModel::busy() const { return session_ && session_->busy(); }

void CodeWorkspaceSettingsModel::setLayoutMode(const QString &mode)
{
    // A change made without a session or while it is busy is dropped, not queued.
    if (!session_ || busy())
        return;
    // Any text but exactly "vscode" selects classic, an empty one included.
    session_->setLayoutMode(mode == QStringLiteral("vscode") ? CodeWorkspaceLayoutMode::vscode
                                                             : CodeWorkspaceLayoutMode::classic);
}

void CodeWorkspaceSettingsModel::setAutoSave(bool value)
{
    if (session_ && !busy())
        session_->setAutoSave(value);
}
