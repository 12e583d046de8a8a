#pragma once

#include "agent/panel/agent_settings_dialog_opener.h"

#include <QPointer>
#include <QQmlComponent>

// Shows the dialog view the composer hands in (AgentSettingsDialog.qml) over the
// window's modal host; the view closes its route with true on "保存".
class QuickAgentSettingsDialogOpener : public AgentSettingsDialogOpener {
public:
    void setView(QQmlComponent *view) { view_ = view; }
    QCoro::Task<std::optional<AgentSettings>> open(AgentSettings settings, AgentSettingsTest test) override;

private:
    QPointer<QQmlComponent> view_;
};
