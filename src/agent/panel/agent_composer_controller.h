#pragma once

#include "agent/attachments/agent_attachment_picker.h"
#include "agent/attachments/agent_attachment_reader.h"
#include "agent/attachments/agent_clipboard_reader.h"
#include "agent/panel/agent_attachment_chip_values.h"
#include "agent/panel/agent_settings_dialog_opener.h"
#include "agent/panel/speech_recognizer.h"
#include "agent/session/agent_chat_session.h"
#include "agent/timeline/agent_prompt_draft.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QRectF>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AgentVoiceInput;
class QuickAgentSettingsDialogOpener;

// What the composer reads files, the clipboard and speech with, and how it shows the
// settings dialog. The panel hands in the application's own; tests hand in fakes.
struct AgentComposerServices {
    std::shared_ptr<AgentAttachmentPicker> picker;
    std::shared_ptr<AgentAttachmentReader> reader;
    std::shared_ptr<AgentClipboardReader> clipboard;
    // Called once, on the first dictation.
    std::function<std::unique_ptr<SpeechRecognizer>()> makeSpeechRecognizer;
    // None: the dialog view the composer view hands in, over the window's modal host.
    std::shared_ptr<AgentSettingsDialogOpener> settingsDialog;
};

// The agent panel's floating composer: the text and pending attachments of the next
// message, plan mode, the model and reasoning choices, dictation, and sending through
// the session. It owns everything the composer view shows; the view only draws it and
// calls back. Late results (file dialogs, the clipboard, the recogniser) are dropped
// once the controller is gone.
class AgentComposerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the agent panel over its session.")
    Q_PROPERTY(OrvexTextEditingController *textController READ textController CONSTANT)
    // Rebuilt only when the list changes: pictures are large, and every keystroke notifies
    // the rest.
    Q_PROPERTY(QVariantList attachments READ attachmentList NOTIFY attachmentsChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    // Why the last send was refused ("" when it was not): the account's model while nobody
    // is signed in. It stays until a turn starts or the refusal no longer holds; the task
    // and its attachments stay in the composer meanwhile.
    Q_PROPERTY(QString refusal READ refusal NOTIFY changed)
    // The refusal can lead to the sign-in screen (the desktop root offers it while signed out).
    Q_PROPERTY(bool canSignIn READ canSignIn NOTIFY changed)
    Q_PROPERTY(bool attachmentsBusy READ attachmentsBusy NOTIFY changed)
    Q_PROPERTY(bool planMode READ planMode WRITE setPlanMode NOTIFY changed)
    Q_PROPERTY(bool listening READ listening NOTIFY changed)
    Q_PROPERTY(double voiceLevel READ voiceLevel NOTIFY voiceLevelChanged)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(bool typingResize READ typingResize NOTIFY changed)
    Q_PROPERTY(int openPopovers READ openPopovers NOTIFY changed)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    // The round action button: one of AgentComposerAction's values, its tooltip, icon
    // name ("stop-recording", "send", "stop", "microphone") and whether it acts.
    Q_PROPERTY(int action READ actionValue NOTIFY changed)
    Q_PROPERTY(QString actionTooltip READ actionTooltip NOTIFY changed)
    Q_PROPERTY(QString actionIcon READ actionIcon NOTIFY changed)
    Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY changed)
    Q_PROPERTY(QString actionKey READ actionKey NOTIFY changed)
    // The toolbar: model menu, reasoning chip and context ring.
    Q_PROPERTY(QString modelLabel READ modelLabel NOTIFY changed)
    Q_PROPERTY(QVariantList modelMenuEntries READ modelMenuEntries NOTIFY changed)
    Q_PROPERTY(bool reasoningShown READ reasoningShown NOTIFY changed)
    Q_PROPERTY(QVariantList reasoningEfforts READ reasoningEfforts NOTIFY changed)
    Q_PROPERTY(int reasoningIndex READ reasoningIndex NOTIFY changed)
    Q_PROPERTY(QString reasoningLabel READ reasoningLabel NOTIFY changed)
    Q_PROPERTY(double effortLevel READ effortLevel NOTIFY changed)
    Q_PROPERTY(double contextRatio READ contextRatio NOTIFY changed)
    Q_PROPERTY(int contextStatus READ contextStatus NOTIFY changed)
    Q_PROPERTY(QString contextLabel READ contextLabel NOTIFY changed)

public:
    AgentComposerController(AgentChatSession *session, AgentComposerServices services, QObject *parent = nullptr);
    ~AgentComposerController() override;

    // The panel got another session: pending attachments, the notice and plan mode go.
    void setSession(AgentChatSession *session);
    // Another conversation begins: the attachments, their notice and plan mode go (the
    // text is the caller's to keep or clear).
    void startOver();
    AgentChatSession *session() const { return session_; }

    // Started by a send that begins a turn (the strands' flight); filled by the panel.
    std::function<void()> startStrandsFlight;

    OrvexTextEditingController *textController() const { return text_; }
    const QList<AgentAttachment> &attachments() const { return attachments_; }
    QVariantList attachmentList() const { return attachmentValues_; }
    QString notice() const { return notice_.value_or(QString()); }
    QString refusal() const { return refusal_.value_or(QString()); }
    bool canSignIn() const;
    bool attachmentsBusy() const { return attachmentsBusy_; }
    bool planMode() const { return planMode_; }
    bool listening() const;
    double voiceLevel() const;
    bool running() const;
    bool connected() const;
    bool expanded() const { return expanded_; }
    bool typingResize() const { return typingResize_; }
    int openPopovers() const { return openPopovers_; }
    bool hasContent() const;
    QString hint() const;
    int actionValue() const;
    QString actionTooltip() const;
    QString actionIcon() const;
    bool actionEnabled() const;
    QString actionKey() const;
    QString modelLabel() const;
    QVariantList modelMenuEntries() const;
    bool reasoningShown() const;
    QVariantList reasoningEfforts() const;
    int reasoningIndex() const;
    QString reasoningLabel() const;
    double effortLevel() const;
    double contextRatio() const;
    int contextStatus() const;
    QString contextLabel() const;

    // The operations, each completing when its work is done.
    QCoro::Task<> send();
    QCoro::Task<> pickAttachments();
    QCoro::Task<> dropFiles(QList<QUrl> urls);
    QCoro::Task<> paste();
    QCoro::Task<> changeModel(QString model);
    QCoro::Task<> changeReasoningEffort(AgentReasoningEffort effort);
    QCoro::Task<> openSettings();
    QCoro::Task<> toggleVoice();

    // The view's calls (the asynchronous ones run on without being awaited).
    Q_INVOKABLE void activateAction();
    Q_INVOKABLE void requestSend();
    Q_INVOKABLE void requestPick();
    // False while a turn runs or attachments are being read: the drop is refused.
    Q_INVOKABLE bool acceptsDrop() const;
    Q_INVOKABLE void requestDrop(const QList<QUrl> &urls);
    Q_INVOKABLE void requestPaste();
    Q_INVOKABLE void requestModel(const QString &model);
    Q_INVOKABLE void chooseModelEntry(const QVariant &value);
    Q_INVOKABLE void requestReasoningEffort(int index);
    Q_INVOKABLE void requestSettings();
    // The refusal's way on: the sign-in screen.
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void requestVoice();
    Q_INVOKABLE void setPlanMode(bool on);
    Q_INVOKABLE void removeAttachment(const QString &id);
    // A failed turn's prompt back in the composer: its text (the cursor at its end) and
    // attachments; the notice goes and the input takes the focus.
    void restoreDraft(const AgentPromptDraft &draft);
    Q_INVOKABLE void insertText(const QString &text);
    Q_INVOKABLE void focusChanged(bool focused);
    Q_INVOKABLE void popoverChanged(bool open);
    Q_INVOKABLE void expand();
    // A tap outside the surface: whether the input should give up the focus.
    Q_INVOKABLE bool releasesFocusOnOutsideTap() const;
    // The text area's height for a composer W wide, the text laid out in font.
    Q_INVOKABLE double textAreaHeight(double composerWidth, const QFont &font) const;
    // Puts the composer's key handling in front of the editor's own (Enter, Shift+Enter,
    // Escape, paste).
    Q_INVOKABLE void attachEditor(QQuickItem *editor);
    // The dialog view the application's settings opener shows (the composer view's own).
    Q_INVOKABLE void setSettingsDialogView(QQmlComponent *view);
    // The reasoning popover's place and the level a track position picks.
    Q_INVOKABLE QRectF reasoningPopoverRect(const QRectF &anchor, double screenWidth, double screenHeight) const;
    Q_INVOKABLE int reasoningTrackIndex(double x, double width, int count) const;

Q_SIGNALS:
    void changed();
    void attachmentsChanged();
    void voiceLevelChanged();
    void focusInputRequested();
    void unfocusInputRequested();
    void scrollToBottomRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One pick, drop or paste: busy around read, its attachments and notice added.
    QCoro::Task<> addAttachments(std::function<QCoro::Task<AgentAttachmentPickResult>()> read, QString failurePrefix);
    void onTextChanged();
    void onSessionChanged();
    void setNotice(std::optional<QString> notice);
    // After every change of attachments_: the view's values and both notifications.
    void publishAttachments();
    void setAttachmentsBusy(bool busy);

    QPointer<AgentChatSession> session_;
    AgentComposerServices services_;
    OrvexTextEditingController *text_ = nullptr;
    AgentVoiceInput *voice_ = nullptr;
    std::shared_ptr<QuickAgentSettingsDialogOpener> quickSettingsDialog_;
    QPointer<QQuickItem> editor_;
    QList<AgentAttachment> attachments_;
    QVariantList attachmentValues_;
    AgentAttachmentChipValues chips_;
    std::optional<QString> notice_;
    std::optional<QString> refusal_;
    bool attachmentsBusy_ = false;
    bool planMode_ = false;
    bool expanded_ = false;
    bool typingResize_ = false;
    bool focused_ = false;
    QString lastText_;
    int openPopovers_ = 0;
    QMetaObject::Connection sessionConnection_;
};
