#pragma once

#include "agent/board_tools/agent_embedded_workspace.h"
#include "agent/panel/agent_embedded_surface.h"
#include "agent/panel/agent_flash_progress_scope.h"
#include "agent/stores/agent_conversation_directory.h"
#include "embedded/catalog/embedded_catalog.h"
#include "embedded/experience/agent/embedded_agent_session.h"
#include "embedded/experience/agent/embedded_agent_session_store.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AgentImageSaveDialog;

// The board workbench's "OrvexCode AI" section: picks or starts a session for the
// product's source package, opens its cloud build session on the build service, opens
// the session's cloud mirror for the agent, and exports a session's project as a zip.
// The agent itself is the board agent surface the view shows in the ready stage.
class EmbeddedAgentPanelController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(EmbeddedWorkbenchSession *workbench READ workbench WRITE setWorkbench NOTIFY inputsChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY inputsChanged)
    // The build service's address; empty: none configured.
    Q_PROPERTY(QString buildServerUrl READ buildServerUrl WRITE setBuildServerUrl NOTIFY inputsChanged)

    Q_PROPERTY(int view READ view NOTIFY changed)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY changed)
    Q_PROPERTY(QString noticeMessage READ noticeMessage NOTIFY changed)
    Q_PROPERTY(QString noticeAction READ noticeAction NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QVariantList sessions READ sessionRows NOTIFY changed)
    Q_PROPERTY(QString exportingSessionId READ exportingSessionId NOTIFY changed)
    Q_PROPERTY(QString currentSessionId READ currentSessionId NOTIFY changed)
    Q_PROPERTY(QString conversationKey READ conversationKey NOTIFY changed)
    Q_PROPERTY(QString workspaceRoot READ workspaceRoot NOTIFY changed)
    Q_PROPERTY(QString board READ board NOTIFY changed)
    // The board agent of the prepared session, and the flash progress handed down to it.
    Q_PROPERTY(AgentEmbeddedSurfaceHolder *surfaceHolder READ surfaceHolder CONSTANT)
    Q_PROPERTY(AgentFlashProgressScope *flashScope READ flashScope CONSTANT)

public:
    enum Stage { choosingSession, preparing, ready, failed };
    Q_ENUM(Stage)
    // What the section shows, in the order it is decided.
    enum View { NoPackageView, OtherTargetView, ChoosingSessionView, PreparingView, ReadyView, FailedView };
    Q_ENUM(View)

    using Confirm = std::function<QCoro::Task<bool>(QVariantMap)>;
    using Toast = std::function<void(QString, int)>;

    explicit EmbeddedAgentPanelController(QObject *parent = nullptr);
    ~EmbeddedAgentPanelController() override;

    EmbeddedWorkbenchSession *workbench() const { return workbench_; }
    void setWorkbench(EmbeddedWorkbenchSession *workbench);
    QString token() const { return token_; }
    void setToken(const QString &token);
    QString buildServerUrl() const { return address_ ? address_->toString() : QString(); }
    void setBuildServerUrl(const QString &address);

    // Inputs without a workbench (tests); the workbench's product and selected target
    // otherwise.
    void setProduct(EmbeddedProductPtr product);
    void setTargetId(std::optional<QString> targetId);
    // Seams: the sessions' root folder, the save dialog, the confirmation and the toast.
    void setRoot(QString root) { root_ = std::move(root); }
    void setSaveDialog(std::shared_ptr<AgentImageSaveDialog> dialog) { saveDialog_ = std::move(dialog); }
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    void setToast(Toast toast) { toast_ = std::move(toast); }
    // The agent sessions' options (tests: the settings and conversation stores).
    void setSessionOptions(AgentChatSessionOptions options) { sessionOptions_ = std::move(options); }

    Stage stage() const { return stage_; }
    int view() const;
    QString noticeTitle() const;
    QString noticeMessage() const;
    QString noticeAction() const;
    QString message() const { return message_; }
    QVariantList sessionRows() const;
    const QList<EmbeddedAgentSession> &sessionList() const { return sessions_; }
    QString exportingSessionId() const { return exportingId_.value_or(QString()); }
    const std::optional<EmbeddedAgentSession> &currentSession() const { return current_; }
    QString currentSessionId() const { return current_ ? current_->id : QString(); }
    QString conversationKey() const;
    QString workspaceRoot() const { return workspace_ ? workspace_->root() : QString(); }
    const std::optional<AgentEmbeddedWorkspace> &workspace() const { return workspace_; }
    QString board() const;
    std::optional<EmbeddedSourcePackage> package() const;
    const std::optional<QUrl> &address() const { return address_; }
    EmbeddedProductPtr product() const;
    AgentEmbeddedSurfaceHolder *surfaceHolder() const { return surfaceHolder_; }
    AgentFlashProgressScope *flashScope() const { return flashScope_; }

    // The view's actions.
    Q_INVOKABLE void openSessionById(const QString &id);
    Q_INVOKABLE void newSession();
    Q_INVOKABLE void deleteSessionById(const QString &id);
    Q_INVOKABLE void exportSessionById(const QString &id);
    // The notice's button: the other-target choice, or the retry of a failure.
    Q_INVOKABLE void runNoticeAction();
    // The agent surface's title: the current session follows its conversation.
    Q_INVOKABLE void followConversationTitle(const QString &title);
    // The agent surface went away with an empty conversation.
    Q_INVOKABLE void discardEmptySession(const QString &sessionId);

    // The same steps for C++ callers and tests, each complete when its work is.
    QCoro::Task<> evaluate();
    QCoro::Task<> showSessions();
    QCoro::Task<> openSession(EmbeddedAgentSession session);
    QCoro::Task<> createSession();
    QCoro::Task<> prepareCloud();
    QCoro::Task<> deleteSession(EmbeddedAgentSession session);
    QCoro::Task<> exportSession(EmbeddedAgentSession session);
    QCoro::Task<> discardSession(QString sessionId);

    // The agent panel's conversation list over the sessions of the package.
    AgentConversationDirectory conversationDirectory();

    // "512 B", "10 KB", "1.5 MB": the size in the export's toast.
    static QString exportSizeText(qint64 bytes);
    EmbeddedAgentSessionStore &store();
    std::shared_ptr<EmbeddedAgentSessionStore> sharedStore();

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    struct Inputs {
        QString token;
        std::optional<QUrl> address;
        std::optional<QString> packageId;
    };
    Inputs currentInputs() const;
    // Runs the evaluation again when the token, the address or the package changed.
    void inputsUpdated();
    void setStage(Stage stage, QString message);
    void showToast(const QString &text, int tone);
    // The target given, else the flash target the workbench has selected now.
    std::optional<QString> selectedTargetId() const;
    QString targetTitle(const std::optional<QString> &id) const;
    bool otherTargetNoticeShown() const;
    QCoro::Task<QList<AgentConversationSummary>> conversationSummaries();
    QCoro::Task<> openSessionWithId(QString id);
    QCoro::Task<> deleteSessionWithId(QString id);
    // The board agent over the prepared session; the flash hooks go to the workbench.
    void showSurface(const EmbeddedSourcePackage &package, std::optional<QString> buildTargetId);
    void followWorkbenchProgress();
    // The session's project from the build service, when its own folder holds none.
    QCoro::Task<qint64> exportFromService(EmbeddedAgentSession session, QString path);

    QPointer<EmbeddedWorkbenchSession> workbench_;
    EmbeddedProductPtr product_;
    std::optional<QString> targetId_;
    bool targetGiven_ = false;
    QString token_;
    std::optional<QUrl> address_;
    std::optional<Inputs> evaluated_;
    QString root_ = AgentEmbeddedWorkspace::defaultRoot();
    std::shared_ptr<AgentImageSaveDialog> saveDialog_;
    Confirm confirm_;
    Toast toast_;

    Stage stage_ = preparing;
    std::shared_ptr<EmbeddedAgentSessionStore> store_;
    AgentChatSessionOptions sessionOptions_;
    AgentEmbeddedSurfaceHolder *surfaceHolder_ = nullptr;
    AgentFlashProgressScope *flashScope_ = nullptr;
    AgentFlashProgress *flashProgress_ = nullptr;
    QMetaObject::Connection progressLink_;
    QList<EmbeddedAgentSession> sessions_;
    std::optional<EmbeddedAgentSession> current_;
    QString message_;
    std::optional<AgentEmbeddedWorkspace> workspace_;
    std::optional<QString> exportingId_;
    bool otherTargetChosen_ = false;
    // Each preparation and each return to the list takes a new number: a preparation
    // answers only while its number is the last one.
    quint64 preparation_ = 0;
    bool evaluationQueued_ = false;
};
