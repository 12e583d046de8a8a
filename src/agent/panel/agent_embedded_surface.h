#pragma once

#include "agent/board_tools/agent_board_services.h"
#include "agent/board_tools/agent_embedded_workspace.h"
#include "agent/session/agent_chat_session.h"
#include "agent/stores/agent_conversation_directory.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>

// The cloud build session a board session's agent works in: the build service, the
// board session's id (also the id of its cloud session) and the account's token.
struct AgentCloudBuildSession {
    QUrl baseUri;
    QString sessionId;
    QString token;
};

// Opens the workshop's publish form with a firmware file and its name.
using AgentShareFirmware = std::function<QCoro::Task<>(QString path, QString label)>;

// What the boards screen hands the board agent for one board session.
struct AgentEmbeddedSurfaceInputs {
    QString board; // the source package's board identifier
    AgentCloudBuildSession cloud;
    AgentConversationDirectory conversationDirectory;
    QString conversationKey;
    std::function<void(QString title)> onTitleChanged;
    std::function<void()> onDiscard; // the conversation was left without a message
    AgentFlashBuild onFlashBuild;
    std::function<QCoro::Task<>()> onNewConversation;
    AgentShareFirmware onShareFirmware;
    AgentEmbeddedWorkspace workspace; // the local copy of the board project
    AgentChatSessionOptions sessionOptions = {};
};

// The board agent of one board session: it makes the session's cloud board tools and
// chat session and owns them, reports each new conversation title to the host, and
// when it goes (dispose() or deletion) drops a board session that never got a message
// and disposes of the chat session. AgentEmbeddedSurfaceView shows it.
class AgentEmbeddedSurface : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("buildEmbeddedAgentSurface makes it")
    Q_PROPERTY(QObject *session READ sessionObject CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)

public:
    ~AgentEmbeddedSurface() override;

    // The working copy's folder, "|" and the conversation key: another pair is another surface.
    static QString keyFor(const AgentEmbeddedSurfaceInputs &inputs);
    const QString &key() const { return key_; }

    AgentChatSession *session() const { return session_; }
    const AgentConversationDirectory &conversationDirectory() const { return inputs_.conversationDirectory; }
    const std::function<QCoro::Task<>()> &newConversation() const { return inputs_.onNewConversation; }
    const AgentShareFirmware &shareFirmware() const { return inputs_.onShareFirmware; }
    const QString &lastTitle() const { return lastTitle_; }

    // The host built again with the same pair: its callbacks and directory replace the
    // old ones; the session and its tools stay.
    void updateHooks(const AgentEmbeddedSurfaceInputs &inputs);
    void dispose();

Q_SIGNALS:
    // The directory, the new-conversation step or the share hook changed.
    void hooksChanged();

private:
    friend AgentEmbeddedSurface *buildEmbeddedAgentSurface(AgentEmbeddedSurfaceInputs inputs, QObject *parent);
    AgentEmbeddedSurface(AgentEmbeddedSurfaceInputs inputs, QObject *parent);
    QObject *sessionObject() const { return session_; }
    void pushTitle();

    AgentEmbeddedSurfaceInputs inputs_;
    QString key_;
    AgentChatSession *session_ = nullptr;
    QString lastTitle_;
    bool disposed_ = false;
};

// Makes the surface and its session. The firmware records of the board session are kept
// under <default embedded root>/<product>/<session id>/.orvexdeck-firmwares; a product
// or session id that is not a plain folder name throws AgentWorkspaceException.
AgentEmbeddedSurface *buildEmbeddedAgentSurface(AgentEmbeddedSurfaceInputs inputs, QObject *parent = nullptr);

// Where a host shows its board agent: showing the same working copy and conversation
// key again keeps the surface (and a running turn), another pair disposes of it and
// builds a new one; clear() and the holder's deletion dispose of it.
class AgentEmbeddedSurfaceHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A board host makes it")
    Q_PROPERTY(AgentEmbeddedSurface *surface READ surface NOTIFY surfaceChanged)

public:
    using QObject::QObject;
    ~AgentEmbeddedSurfaceHolder() override;

    AgentEmbeddedSurface *surface() const { return surface_; }
    // True when a new surface was built.
    bool show(AgentEmbeddedSurfaceInputs inputs);
    void clear();

Q_SIGNALS:
    void surfaceChanged();

private:
    QPointer<AgentEmbeddedSurface> surface_;
};
