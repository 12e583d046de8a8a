#pragma once

#include "agent/stores/agent_conversation_directory.h"
#include "agent/stores/agent_conversation_summary.h"

#include <QDateTime>
#include <QObject>
#include <QQmlComponent>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AgentChatSession;
class AgentPanelController;

// The conversation card of the agent panel's side rail: its rows and what they do. The
// rows come from the session's stored conversations, or, on a board surface, from the
// host's conversation directory (one board session per row); they are read when the
// card opens and after an open or a delete from it. Nothing starts while a turn runs.
// It also chooses the robot's working folder: the picker, then the session's change,
// then the notice.
class AgentConversationListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The panel's controller makes it")
    // [{ id, title, detail, current }], newest first.
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool canChangeWorkspace READ canChangeWorkspace NOTIFY stateChanged)
    Q_PROPERTY(QString currentId READ currentId NOTIFY stateChanged)
    // A board host lists its own sessions: no working folder to choose.
    Q_PROPERTY(bool hasDirectory READ hasDirectory NOTIFY stateChanged)

public:
    // Shows the working-folder picker from this folder; completes with the chosen one.
    using DirectoryPicker = std::function<QCoro::Task<std::optional<QString>>(AgentChatSession *session, QString from)>;
    using Confirmation = std::function<QCoro::Task<bool>(QVariantMap options)>;

    explicit AgentConversationListController(AgentPanelController *panel);

    // What the panel hands on: its chat session (none for a stand-in).
    void setSession(AgentChatSession *session);
    // A board host's own list of conversations and its new-conversation step.
    void setDirectory(std::optional<AgentConversationDirectory> directory,
                      std::function<QCoro::Task<>()> newConversation = {});
    bool hasDirectory() const { return directory_.has_value(); }

    // Now, for the rows' dates; the system clock unless a test sets another.
    std::function<QDateTime()> clock;
    // The application's confirmation dialog unless a test sets another.
    Confirmation confirm;
    // The application's picker dialog unless a test sets another.
    DirectoryPicker pickDirectory;

    QVariantList items() const;
    const QList<AgentConversationSummary> &summaries() const { return summaries_; }
    bool busy() const;
    bool canChangeWorkspace() const;
    QString currentId() const;

    QCoro::Task<> load();
    QCoro::Task<> openFromRail(QString id);
    QCoro::Task<> newConversation();
    QCoro::Task<> deleteFromRail(QString id);
    QCoro::Task<> openWorkspace();

    Q_INVOKABLE void requestOpen(const QString &id) { openFromRail(id); }
    Q_INVOKABLE void requestDelete(const QString &id) { deleteFromRail(id); }
    Q_INVOKABLE void requestNew() { newConversation(); }
    Q_INVOKABLE void requestWorkspace() { openWorkspace(); }
    // The picker dialog's view (AgentWorkspacePicker): handed in by the panel's view; the
    // picker then shows it over a model of its own.
    Q_INVOKABLE void setPickerView(QQmlComponent *view);

Q_SIGNALS:
    void itemsChanged();
    void stateChanged();

private:
    QCoro::Task<> openConversation(QString id);
    QCoro::Task<> deleteConversation(AgentConversationSummary summary);
    void sessionChanged();
    bool onScreen() const;
    QCoro::Task<std::optional<QString>> pickWithDialog(AgentChatSession *session, QString from);

    AgentPanelController *panel_;
    QPointer<AgentChatSession> session_;
    QMetaObject::Connection sessionConnection_;
    std::optional<AgentConversationDirectory> directory_;
    std::function<QCoro::Task<>()> newConversation_;
    QList<AgentConversationSummary> summaries_;
    // What the card last read of the session, so a streamed reply does not redraw it.
    bool busy_ = false;
    bool canChangeWorkspace_ = false;
    QString currentId_;
    QPointer<QQmlComponent> pickerView_;
};
