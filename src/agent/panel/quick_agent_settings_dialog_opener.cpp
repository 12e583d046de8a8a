/*
 * Shows the settings dialog on a draft controller and returns the edited settings if the dialog
 * closes with true. A missing view, another result or a draft that is gone by then gives nullopt.
 */
#include "agent/panel/quick_agent_settings_dialog_opener.h"

#include "agent/panel/agent_settings_dialog_controller.h"
#include "ui/modal/orvex_modal_host.h"

QCoro::Task<std::optional<AgentSettings>> QuickAgentSettingsDialogOpener::open(AgentSettings settings,
                                                                              AgentSettingsTest test)
{
    QPointer<QQmlComponent> view = view_;
    if (!view)
        co_return std::nullopt;
    // Owned here, not by the view: a test still running when the dialog closes finds
    // it gone through its guard.
    auto *draft = new AgentSettingsDialogController(settings, std::move(test));
    QPointer<AgentSettingsDialogController> guard(draft);
    const QVariantMap options{{QStringLiteral("properties"),
                               QVariantMap{{QStringLiteral("controller"), QVariant::fromValue<QObject *>(draft)}}}};
    QCoro::Task<QVariant> showing = showOrvexDialog(view, options);
    const QVariant result = co_await std::move(showing);
    std::optional<AgentSettings> chosen;
    // A dialog closed without a result gives an invalid QVariant, which reads as false.
    if (guard && result.toBool())
        chosen = guard->draftSettings();
    // The settings are copied out first; deletion waits for the event loop, so calls still on the
    // stack can finish.
    if (guard)
        guard->deleteLater();
    co_return chosen;
}
