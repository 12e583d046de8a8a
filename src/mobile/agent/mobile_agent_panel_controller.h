#pragma once

#include "agent/attachments/agent_attachment_picker.h"
#include "agent/panel/agent_question_card_state.h"
#include "agent/records/agent_attachment.h"
#include "agent/settings/agent_settings.h"
#include "agent/timeline/agent_todo_item.h"
#include "agent/timeline/agent_tool_approval_request.h"
#include "auth/account_session.h"
#include "mobile/agent/mobile_agent_timeline_model.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AgentPanelSessionSource;
class MobileAgentSessionControls;
class QQmlComponent;

// The phone agent section's state over the device's chat session (or a scripted
// stand-in): what it reads of the session on every change, and what the section keeps
// of its own (the input, the pending attachments, plan mode, the history flag, the
// notices). It never owns, stops or disposes of the session: the device workspace does.
// The choosers, the settings sheet and the clear confirmation open over `view` in the
// look of `isIOS`; tests may hand in their own.
class MobileAgentPanelController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QObject *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool isIOS READ isIOS WRITE setIsIOS NOTIFY lookChanged)
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY lookChanged)
    // The views the Android look's chooser and both looks' settings sheet are made of.
    Q_PROPERTY(QQmlComponent *choiceSheet MEMBER choiceSheet_ NOTIFY lookChanged)
    Q_PROPERTY(QQmlComponent *settingsSheet MEMBER settingsSheet_ NOTIFY lookChanged)
    // Where links open (the application's session); none: the system browser.
    Q_PROPERTY(AccountSession *accountSession MEMBER accountSession_ NOTIFY lookChanged)

    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY stateChanged)
    Q_PROPERTY(int connectionStage READ connectionStage NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool configured READ configured NOTIFY stateChanged)
    Q_PROPERTY(MobileAgentTimelineModel *timeline READ timeline CONSTANT)
    Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY stateChanged)
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY stateChanged)
    Q_PROPERTY(bool showRetry READ showRetry NOTIFY stateChanged)
    Q_PROPERTY(bool showWorking READ showWorking NOTIFY stateChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY stateChanged)
    Q_PROPERTY(QString workspaceNotice READ workspaceNotice NOTIFY stateChanged)
    Q_PROPERTY(QString settingsNotice READ settingsNotice NOTIFY stateChanged)
    Q_PROPERTY(bool hasTodos READ hasTodos NOTIFY stateChanged)
    Q_PROPERTY(QString todoCount READ todoCount NOTIFY stateChanged)
    Q_PROPERTY(QString todoCurrent READ todoCurrent NOTIFY stateChanged)
    Q_PROPERTY(bool showHistory READ showHistory NOTIFY stateChanged)
    // [{ id, title, preview, active }], newest first.
    Q_PROPERTY(QVariantList conversations READ conversations NOTIFY stateChanged)
    Q_PROPERTY(bool approvalPending READ approvalPending NOTIFY stateChanged)
    Q_PROPERTY(QString approvalPrompt READ approvalPrompt NOTIFY stateChanged)
    Q_PROPERTY(AgentQuestionCardState *questionCard READ questionCard CONSTANT)

    // The composer's text.
    Q_PROPERTY(OrvexTextEditingController *input READ input CONSTANT)
    Q_PROPERTY(QString inputHint READ inputHint NOTIFY stateChanged)
    // The pending attachments' names, in the order added.
    Q_PROPERTY(QStringList attachmentNames READ attachmentNames NOTIFY stateChanged)
    Q_PROPERTY(QString attachmentNotice READ attachmentNotice NOTIFY stateChanged)
    Q_PROPERTY(bool planMode READ planMode WRITE setPlanMode NOTIFY stateChanged)
    Q_PROPERTY(bool pickingAttachments READ pickingAttachments NOTIFY stateChanged)
    Q_PROPERTY(QString modelLabel READ modelLabel NOTIFY stateChanged)
    Q_PROPERTY(bool effortShown READ effortShown NOTIFY stateChanged)
    Q_PROPERTY(QString effortLabel READ effortLabel NOTIFY stateChanged)

public:
    // A chooser: the title, the choices' labels and the current one's index; gives the
    // chosen index, none when dismissed.
    using Choose = std::function<QCoro::Task<std::optional<int>>(QString, QStringList, int)>;
    using SettingsTest = std::function<QCoro::Task<std::optional<QString>>(AgentSettings)>;
    // The settings sheet over the current settings: the new settings, none when dismissed.
    using EditSettings = std::function<QCoro::Task<std::optional<AgentSettings>>(AgentSettings, SettingsTest)>;
    using Confirm = std::function<QCoro::Task<bool>()>;
    using OpenUrl = std::function<bool(const QUrl &)>;

    explicit MobileAgentPanelController(QObject *parent = nullptr);
    ~MobileAgentPanelController() override;

    // The thumbnails' provider is on the engine before any bubble asks for a picture.
    void classBegin() override;
    void componentComplete() override {}

    QObject *session() const { return sessionObject_; }
    void setSession(QObject *session);
    bool isIOS() const { return isIOS_; }
    void setIsIOS(bool isIOS);
    QQuickItem *view() const { return view_; }
    void setView(QQuickItem *view);

    QString title() const;
    QString statusLine() const;
    int connectionStage() const;
    bool running() const;
    bool configured() const { return settings_.configured(); }
    MobileAgentTimelineModel *timeline() const { return timeline_; }
    bool hasMessages() const { return timeline_->rowCount() > 0; }
    bool showSpinner() const;
    bool showRetry() const;
    bool showWorking() const;
    QString emptyText() const;
    QString workspaceNotice() const;
    QString settingsNotice() const { return settingsNotice_.value_or(QString()); }
    bool hasTodos() const { return !todos_.isEmpty(); }
    QString todoCount() const;
    QString todoCurrent() const;
    bool showHistory() const { return showHistory_; }
    QVariantList conversations() const;
    bool approvalPending() const { return approval_.has_value(); }
    QString approvalPrompt() const { return approval_ ? approval_->prompt : QString(); }
    AgentQuestionCardState *questionCard() const { return questionCard_; }

    OrvexTextEditingController *input() const { return input_; }
    QString inputText() const { return input_->text(); }
    void setInputText(const QString &text) { input_->setText(text); }
    QString inputHint() const;
    QStringList attachmentNames() const;
    const QList<AgentAttachment> &attachments() const { return attachments_; }
    QString attachmentNotice() const { return attachmentNotice_.value_or(QString()); }
    bool planMode() const { return planMode_; }
    void setPlanMode(bool on);
    bool pickingAttachments() const { return pickingAttachments_; }
    QString modelLabel() const;
    bool effortShown() const;
    QString effortLabel() const;

    // The header, the history and the notices.
    Q_INVOKABLE void createConversation();
    Q_INVOKABLE void toggleHistory();
    Q_INVOKABLE void selectConversation(const QString &id);
    Q_INVOKABLE void deleteConversation(const QString &id);
    Q_INVOKABLE void clearConversation();
    Q_INVOKABLE void retryConnection();
    // The cards.
    Q_INVOKABLE void approve();
    Q_INVOKABLE void reject();
    Q_INVOKABLE void submitQuestions();
    Q_INVOKABLE void cancelQuestions();
    // The composer.
    Q_INVOKABLE void send();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void pickAttachments();
    Q_INVOKABLE void removeAttachment(int index);
    Q_INVOKABLE void chooseModel();
    Q_INVOKABLE void chooseReasoning();
    Q_INVOKABLE void openSettings();
    // Opens http and https links only; gives whether it opened one.
    Q_INVOKABLE bool openLink(const QString &text);

    // The operations behind the buttons, for whoever waits on them.
    QCoro::Task<> pickLocalAttachments();
    QCoro::Task<> chooseModelNow();
    QCoro::Task<> chooseReasoningNow();
    QCoro::Task<> openSettingsNow();
    QCoro::Task<bool> saveSettings(AgentSettings settings);
    QCoro::Task<> clearConversationNow();
    QCoro::Task<> selectConversationNow(QString id);

    // What the section opens; the application's own unless a test sets them.
    std::shared_ptr<AgentAttachmentPicker> attachmentPicker;
    Choose choose;
    EditSettings editSettings;
    Confirm confirmClear;
    OpenUrl openUrl;

Q_SIGNALS:
    void sessionChanged();
    void lookChanged();
    void stateChanged();
    // After this change's frame, the timeline moves to its end (a turn runs).
    void followRequested();

private:
    // The phone's operations on the session: the chat session's adapter, or a stand-in's own.
    MobileAgentSessionControls *controls() const;
    void readSession();
    void sessionChangedNotification();
    void useApplicationPresenters();
    QCoro::Task<std::optional<int>> chooseInView(QString title, QStringList labels, int current);
    QCoro::Task<std::optional<AgentSettings>> editSettingsInView(AgentSettings settings, SettingsTest test);
    QCoro::Task<bool> confirmClearInView();

    QPointer<QObject> sessionObject_;
    QPointer<AgentPanelSessionSource> source_;
    std::unique_ptr<AgentPanelSessionSource> ownedSource_;
    bool isIOS_ = false;
    QPointer<QQuickItem> view_;
    QPointer<QQmlComponent> choiceSheet_;
    QPointer<QQmlComponent> settingsSheet_;
    QPointer<AccountSession> accountSession_;

    MobileAgentTimelineModel *timeline_ = nullptr;
    AgentQuestionCardState *questionCard_ = nullptr;
    AgentSettings settings_;
    QList<AgentTodoItem> todos_;
    std::optional<AgentToolApprovalRequest> approval_;

    OrvexTextEditingController *input_ = nullptr;
    QList<AgentAttachment> attachments_;
    std::optional<QString> attachmentNotice_;
    std::optional<QString> settingsNotice_;
    bool showHistory_ = false;
    bool planMode_ = false;
    bool pickingAttachments_ = false;
};
