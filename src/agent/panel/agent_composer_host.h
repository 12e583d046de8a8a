#pragma once

#include "agent/panel/agent_composer_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Makes the composer of a panel's session with the application's own services: the
// system file dialog and clipboard, this platform's speech recogniser and the settings
// dialog over the modal host. A new session gets a new composer.
class AgentComposerHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *session READ session WRITE setSession NOTIFY controllerChanged)
    Q_PROPERTY(AgentComposerController *controller READ controller NOTIFY controllerChanged)

public:
    explicit AgentComposerHost(QObject *parent = nullptr);
    ~AgentComposerHost() override;

    QObject *session() const { return session_; }
    void setSession(QObject *session);
    AgentComposerController *controller() const { return controller_; }

Q_SIGNALS:
    void controllerChanged();

private:
    QPointer<AgentChatSession> session_;
    QPointer<AgentComposerController> controller_;
};
