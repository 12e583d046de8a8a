/*
 * Runs the message composer: it holds the draft (text, attachments, plan mode), derives what the
 * view shows from that draft and the session, and carries out sending, attaching, dictation and
 * settings changes. The view's request calls and the key filter start coroutines and don't wait
 * for them, so code after an await must allow for the controller or session being gone. Picking,
 * dropping and pasting share addAttachments(), which admits one read at a time through
 * attachmentsBusy_. Most view values are computed when read, so a change to their inputs has to be
 * followed by changed().
 */
#include "agent/panel/agent_composer_controller.h"

#include "agent/agent_gateway_credentials.h"
#include "agent/attachments/system_agent_attachment_picker.h"
#include "agent/panel/agent_composer_rules.h"
#include "agent/panel/agent_voice_input.h"
#include "agent/panel/quick_agent_settings_dialog_opener.h"
#include "agent/session/agent_chat_session.h"
#include "agent/settings/pellam_ai_model.h"
#include "ui/controls/orvex_toast_tone.h"
#include "ui/feedback/orvex_toasts.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QQuickItem>

namespace {

const QString kPickFailurePrefix = QStringLiteral("无法读取附件：");
const QString kDropFailurePrefix = QStringLiteral("无法读取拖入的附件：");
const QString kPasteFailurePrefix = QStringLiteral("无法读取剪贴板：");

void showComposerError(const QString &text) { showOrvexToast(text, OrvexToastTone::Error); }

// The last "/"-separated segment of a dropped path, a folder's trailing "/" aside.
QString droppedName(QString path)
{
    // "/home/docs/" loses its last slash and gives "docs"; without this the last segment would be
    // empty. The size test leaves a lone "/" as it is.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.section(u'/', -1);
}

} // namespace

AgentComposerController::AgentComposerController(AgentChatSession *session, AgentComposerServices services,
                                                 QObject *parent)
    : QObject(parent), services_(std::move(services)), text_(new OrvexPlainTextEditingController(this))
{
    // A reader and a settings dialog are filled in when the caller gave none, so later code can
    // use them without a fallback. The picker and clipboard may stay null, and pickAttachments()
    // and paste() then do nothing.
    if (!services_.reader)
        services_.reader = std::make_shared<AgentAttachmentReader>();
    if (!services_.settingsDialog) {
        // The opener is kept under its concrete type as well, because setSettingsDialogView()
        // needs setView(). With a dialog supplied by the caller this pointer stays null and the
        // view is ignored.
        quickSettingsDialog_ = std::make_shared<QuickAgentSettingsDialogOpener>();
        services_.settingsDialog = quickSettingsDialog_;
    }
    voice_ = new AgentVoiceInput(text_, services_.makeSpeechRecognizer, this);
    connect(voice_, &AgentVoiceInput::listeningChanged, this, &AgentComposerController::changed);
    connect(voice_, &AgentVoiceInput::levelChanged, this, &AgentComposerController::voiceLevelChanged);
    connect(voice_, &AgentVoiceInput::errorNotice, this, [](const QString &text) { showComposerError(text); });
    connect(text_, &OrvexTextEditingController::textChanged, this, &AgentComposerController::onTextChanged);
    // Comes last because it resets the draft state and emits signals, which needs text_, voice_
    // and the services in place.
    setSession(session);
}

AgentComposerController::~AgentComposerController()
{
    if (editor_)
        editor_->removeEventFilter(this);
}

void AgentComposerController::setSession(AgentChatSession *session)
{
    // Setting the same connected session again keeps the draft. The connection is tested too, so
    // the constructor's first call with a null session still goes on to startOver().
    if (session == session_ && sessionConnection_)
        return;
    // The old session has to be cut off first, or its changes would go on reaching
    // onSessionChanged() after the switch.
    disconnect(sessionConnection_);
    session_ = session;
    if (session)
        sessionConnection_ = connect(session, &AgentChatSession::changed, this, &AgentComposerController::onSessionChanged);
    startOver();
}

void AgentComposerController::onSessionChanged()
{
    // A refusal shown after a blocked send stays until it no longer applies: either a run is under
    // way or the session has stopped refusing. Other session changes leave it in place.
    if (refusal_ && session_ && (session_->isRunning() || !session_->signInRefusal()))
        refusal_.reset();
    emit changed();
}

void AgentComposerController::startOver()
{
    // Clears what belongs to one session's draft. The typed text is not among it: text_ keeps its
    // content here.
    attachments_.clear();
    notice_.reset();
    refusal_.reset();
    planMode_ = false;
    publishAttachments();
}

// ---- What the view reads ----

void AgentComposerController::publishAttachments()
{
    // The list is built once per change and stored, so the view's reads don't rebuild it. Values
    // come before keepOnly(), which then drops the cached thumbnails of attachments that have left
    // the list. Call this after any change to attachments_, or the view keeps showing the old
    // chips.
    attachmentValues_ = chips_.valuesOf(attachments_);
    chips_.keepOnly(attachments_);
    emit attachmentsChanged();
    emit changed();
}

bool AgentComposerController::listening() const { return voice_->listening(); }
double AgentComposerController::voiceLevel() const { return voice_->level(); }
bool AgentComposerController::running() const { return session_ && session_->isRunning(); }

bool AgentComposerController::connected() const
{
    return session_ && session_->connectionStage() == AgentConnectionStage::connected;
}

// Text made of spaces or line breaks doesn't count as content, but a single attachment without
// text does.
bool AgentComposerController::hasContent() const { return !text_->text().trimmed().isEmpty() || !attachments_.isEmpty(); }
QString AgentComposerController::hint() const { return agentComposerHint(planMode_); }

int AgentComposerController::actionValue() const
{
    // Action, tooltip, icon and enabled state come from the same function with the same four
    // inputs, so they can't disagree. activateAction() asks it again when the button is used.
    return agentComposerActionLook(listening(), running(), connected(), hasContent()).action;
}

QString AgentComposerController::actionTooltip() const
{
    return agentComposerActionLook(listening(), running(), connected(), hasContent()).tooltip;
}

QString AgentComposerController::actionIcon() const
{
    return agentComposerActionLook(listening(), running(), connected(), hasContent()).icon;
}

bool AgentComposerController::actionEnabled() const
{
    return agentComposerActionLook(listening(), running(), connected(), hasContent()).enabled;
}

QString AgentComposerController::actionKey() const
{
    // Joins running, listening and content in that order: a run with an empty draft and no
    // dictation gives "true-false-false". The connection is not part of the key, so a change of it
    // alone leaves the key equal.
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return flag(running()) + u'-' + flag(listening()) + u'-' + flag(hasContent());
}

QString AgentComposerController::modelLabel() const
{
    return agentModelButtonLabel(session_ ? session_->settings().model : QString());
}

QVariantList AgentComposerController::modelMenuEntries() const
{
    QVariantList entries;
    if (!session_)
        return entries;
    // The keys written here are the ones chooseModelEntry() reads back when an entry is chosen.
    for (const AgentModelMenuEntry &entry : agentModelMenuEntries(session_->settings()))
        entries.append(QVariantMap{{QStringLiteral("model"), entry.model},
                                   {QStringLiteral("label"), entry.label},
                                   {QStringLiteral("selected"), entry.selected},
                                   {QStringLiteral("openSettings"), entry.openSettings}});
    return entries;
}

bool AgentComposerController::reasoningShown() const
{
    return session_ && !supportedAgentReasoningEfforts(session_->settings().model).isEmpty();
}

QVariantList AgentComposerController::reasoningEfforts() const
{
    QVariantList efforts;
    if (!session_)
        return efforts;
    // The position in this list is what reasoningIndex() returns and requestReasoningEffort()
    // takes, so all three must use the same order from supportedAgentReasoningEfforts().
    for (AgentReasoningEffort effort : supportedAgentReasoningEfforts(session_->settings().model))
        efforts.append(QVariantMap{{QStringLiteral("value"), int(effort)},
                                   {QStringLiteral("name"), agentReasoningEffortJsonName(effort) == QStringLiteral("xhigh")
                                                                ? QStringLiteral("xHigh")
                                                                : agentReasoningEffortJsonName(effort)},
                                   {QStringLiteral("label"), agentReasoningLevelName(effort)}});
    return efforts;
}

int AgentComposerController::reasoningIndex() const
{
    if (!session_)
        return 0;
    const AgentSettings &settings = session_->settings();
    // The stored effort is first mapped to the one shown for this model, then looked up. If the
    // model's list doesn't hold it, indexOf() gives -1 and the first position is used.
    const qsizetype at = supportedAgentReasoningEfforts(settings.model)
                             .indexOf(agentShownReasoningEffort(settings.model, settings.reasoningEffort));
    return at < 0 ? 0 : int(at);
}

QString AgentComposerController::reasoningLabel() const
{
    if (!session_)
        return QString();
    const AgentSettings &settings = session_->settings();
    return agentReasoningLevelName(agentShownReasoningEffort(settings.model, settings.reasoningEffort));
}

double AgentComposerController::effortLevel() const
{
    if (!session_)
        return 1.0;
    const AgentSettings &settings = session_->settings();
    return agentEffortLevel(settings.model, agentShownReasoningEffort(settings.model, settings.reasoningEffort));
}

double AgentComposerController::contextRatio() const { return session_ ? session_->contextUsage().ratio() : 0.0; }
int AgentComposerController::contextStatus() const { return session_ ? int(session_->contextUsage().status) : 0; }
QString AgentComposerController::contextLabel() const
{
    return agentContextRingLabel(session_ ? session_->contextUsage() : AgentContextUsage{});
}

// ---- Sending ----

QCoro::Task<> AgentComposerController::send()
{
    // Guarded pointers and a copy of the text are taken up front, since the controller or the
    // session may be destroyed while the coroutine is suspended.
    QPointer<AgentComposerController> self(this);
    const QPointer<AgentChatSession> session = session_;
    const QString text = text_->text();
    if (!session || (text.trimmed().isEmpty() && attachments_.isEmpty()) || !connected())
        co_return;
    // With no model configured the settings open and the method ends there. The draft is
    // untouched, so the user sends it again once a model is set.
    if (!session->modelConfigured()) {
        QCoro::Task<> opening = openSettings();
        co_await std::move(opening);
        co_return;
    }
    // The refusal is looked at only when this message would start a run; during a run the message
    // goes on to the session.
    if (!session->isRunning()) {
        if (std::optional<QString> refusal = session->signInRefusal()) {
            // Nothing is sent: the task and its attachments wait here for the sign-in or
            // for a model of the user's own.
            refusal_ = std::move(refusal);
            emit changed();
            co_return;
        }
    }
    if (voice_->listening())
        voice_->toggle(); // stops this dictation at once; later results are dropped
    // An optional hook of the view, called only for a message that starts a run, and before the
    // text is cleared.
    if (!session->isRunning() && startStrandsFlight)
        startStrandsFlight();
    // Copies are needed because the members are emptied before the session gets the message.
    // Clearing before the await leaves the composer free for the next draft while this one is
    // being sent.
    const QList<AgentAttachment> attachments = attachments_;
    const bool plan = planMode_;
    text_->clear();
    attachments_.clear();
    notice_.reset();
    refusal_.reset();
    planMode_ = false;
    publishAttachments();
    // Scrolling is asked for twice: now, as the composer empties, and again when the awaited send
    // has finished, if the controller still exists.
    emit scrollToBottomRequested();
    QCoro::Task<> sending = session->send(text, attachments, plan);
    co_await std::move(sending);
    if (self)
        emit scrollToBottomRequested();
}

// ---- Attachments ----

void AgentComposerController::setNotice(std::optional<QString> notice)
{
    notice_ = std::move(notice);
    emit changed();
}

void AgentComposerController::setAttachmentsBusy(bool busy)
{
    attachmentsBusy_ = busy;
    emit changed();
}

// The one gate for adding attachments: closed during a run and while an earlier read is
// unfinished. addAttachments() checks it as well, so a request that comes too early is dropped
// without a notice.
bool AgentComposerController::acceptsDrop() const { return !running() && !attachmentsBusy_; }

QCoro::Task<> AgentComposerController::addAttachments(std::function<QCoro::Task<AgentAttachmentPickResult>()> read,
                                                      QString failurePrefix)
{
    if (!acceptsDrop())
        co_return;
    // The read function is a by-value parameter and so lives in this coroutine's frame. That
    // matters for the lambdas of dropFiles() and paste(), which are coroutines themselves and use
    // their captures until the read is done.
    QPointer<AgentComposerController> self(this);
    // Set before the read starts, so that a second request is turned away. setNotice() right after
    // emits changed() for both the busy state and the cleared notice.
    attachmentsBusy_ = true;
    setNotice(std::nullopt);
    try {
        QCoro::Task<AgentAttachmentPickResult> reading = read();
        AgentAttachmentPickResult result = co_await std::move(reading);
        // The controller may have been destroyed during the read; from here on members are used,
        // so this test has to come first.
        if (!self)
            co_return;
        // The result is appended, so a read adds to the draft and doesn't replace it. An empty
        // result, such as a text paste gives, skips the publishing.
        attachments_.append(result.attachments);
        notice_ = result.notice;
        if (!result.attachments.isEmpty())
            publishAttachments();
    } catch (...) {
        if (!self)
            co_return;
        notice_ = failurePrefix + agentFailureText(std::current_exception());
    }
    // Reached after success and failure alike, so a failed read doesn't leave the gate closed. Its
    // changed() also announces the notice set above.
    setAttachmentsBusy(false);
}

QCoro::Task<> AgentComposerController::pickAttachments()
{
    const std::shared_ptr<AgentAttachmentPicker> picker = services_.picker;
    if (!picker)
        co_return;
    QList<AgentAttachment> existing = attachments_;
    std::function<QCoro::Task<AgentAttachmentPickResult>()> read = [picker, existing] { return picker->pick(existing); };
    QCoro::Task<> adding = addAttachments(std::move(read), kPickFailurePrefix);
    co_await std::move(adding);
}

QCoro::Task<> AgentComposerController::dropFiles(QList<QUrl> urls)
{
    const std::shared_ptr<AgentAttachmentReader> reader = services_.reader;
    QList<AgentAttachment> existing = attachments_;
    // Files are read one after another in the order dropped. A folder or unreadable file is
    // skipped and the rest go on: dropping the folder "docs" with a readable "a.txt" still passes
    // "a.txt" to the reader and shows a notice about "docs".
    std::function<QCoro::Task<AgentAttachmentPickResult>()> read =
        [reader, existing, urls]() -> QCoro::Task<AgentAttachmentPickResult> {
        std::optional<QString> notice;
        QList<AgentAttachmentSource> sources;
        for (const QUrl &url : urls) {
            const QString path = url.toLocalFile();
            const QString name = droppedName(path);
            if (QFileInfo(path).isDir()) {
                if (!notice)
                    notice = name + QStringLiteral(" 是文件夹，请拖入具体文件。");
                continue;
            }
            // Read no more than the reader takes: a huge file gets its size notice unread.
            QCoro::Task<std::optional<QByteArray>> reading =
                SystemAgentAttachmentPicker::readBytes(AgentPickedFile{name, path, std::nullopt});
            std::optional<QByteArray> bytes = co_await std::move(reading);
            // A URL that isn't a local file has an empty path, and is reported like a failed read.
            if (!bytes || path.isEmpty()) {
                if (!notice)
                    notice = name + QStringLiteral(" 读取失败。");
                continue;
            }
            sources.append({name, std::move(*bytes)});
        }
        QCoro::Task<AgentAttachmentPickResult> converting = reader->read(sources, existing);
        AgentAttachmentPickResult result = co_await std::move(converting);
        // The first skipped item's notice takes precedence over one from the reader, as only one
        // notice can be shown.
        if (notice)
            result.notice = notice;
        co_return result;
    };
    QCoro::Task<> adding = addAttachments(std::move(read), kDropFailurePrefix);
    co_await std::move(adding);
}

QCoro::Task<> AgentComposerController::paste()
{
    const std::shared_ptr<AgentClipboardReader> clipboard = services_.clipboard;
    const std::shared_ptr<AgentAttachmentReader> reader = services_.reader;
    if (!clipboard)
        co_return;
    QPointer<AgentComposerController> self(this);
    QList<AgentAttachment> existing = attachments_;
    std::function<QCoro::Task<AgentAttachmentPickResult>()> read =
        [self, clipboard, reader, existing]() -> QCoro::Task<AgentAttachmentPickResult> {
        QCoro::Task<AgentClipboardContent> reading = clipboard->read();
        AgentClipboardContent content = co_await std::move(reading);
        // An image wins when the clipboard offers both image and text. Text goes into the editor
        // instead, and the empty result returned below tells addAttachments() that there is
        // nothing to append.
        if (content.image) {
            QCoro::Task<AgentAttachmentPickResult> converting = reader->read({*content.image}, existing);
            co_return co_await std::move(converting);
        }
        if (self && content.text && !content.text->isEmpty())
            self->insertText(*content.text);
        co_return AgentAttachmentPickResult{};
    };
    QCoro::Task<> adding = addAttachments(std::move(read), kPasteFailurePrefix);
    co_await std::move(adding);
}

void AgentComposerController::restoreDraft(const AgentPromptDraft &draft)
{
    // Replaces the current text and attachments instead of merging with them, and puts the caret
    // behind the last character so that typing continues the draft.
    text_->setText(draft.text);
    text_->setSelection(int(draft.text.size()), int(draft.text.size()));
    attachments_ = draft.attachments;
    notice_.reset();
    publishAttachments();
    emit focusInputRequested();
}

void AgentComposerController::removeAttachment(const QString &id)
{
    // An unknown id removes nothing, but the notice is still cleared and the list published.
    attachments_.removeIf([&](const AgentAttachment &attachment) { return attachment.id == id; });
    notice_.reset();
    publishAttachments();
}

void AgentComposerController::insertText(const QString &text)
{
    const QString current = text_->text();
    // A selection made backwards has its start behind its end, so both are put in order. With
    // "hello world" selected from 11 back to 6, inserting "Qt" gives "hello Qt" and the caret
    // lands at 8. Without a selection both are equal and the text goes in at the caret.
    const int start = std::min(text_->selectionStart(), text_->selectionEnd());
    const int end = std::max(text_->selectionStart(), text_->selectionEnd());
    text_->setComposing(false);
    text_->setText(current.left(start) + text + current.mid(end));
    const int caret = start + int(text.size());
    text_->setSelection(caret, caret);
    emit focusInputRequested();
}

void AgentComposerController::setPlanMode(bool on)
{
    // Plan mode can't be switched during a run; send() passes the value it finds to the session
    // and turns it off again.
    if (running() || on == planMode_)
        return;
    planMode_ = on;
    emit changed();
    emit focusInputRequested();
}

// ---- Model, reasoning, settings ----

QCoro::Task<> AgentComposerController::changeModel(QString model)
{
    const QPointer<AgentChatSession> session = session_;
    const QString name = model.trimmed();
    // Names are compared trimmed, so choosing the current model again, even with spaces around it,
    // saves nothing.
    if (!session || name.isEmpty() || session->isRunning() || name == session->settings().model.trimmed())
        co_return;
    AgentSettings settings = session->settings();
    // The effort is carried over as the one shown for the new model, so that a level kept from the
    // old model is not saved unchecked. The edit is made on a copy, and a failed save shows an
    // error toast.
    settings.reasoningEffort = agentShownReasoningEffort(name, settings.reasoningEffort);
    settings.model = name;
    try {
        QCoro::Task<> saving = session->saveSettings(settings);
        co_await std::move(saving);
    } catch (...) {
        showComposerError(QStringLiteral("无法切换模型，请稍后重试。"));
    }
}

QCoro::Task<> AgentComposerController::changeReasoningEffort(AgentReasoningEffort effort)
{
    const QPointer<AgentChatSession> session = session_;
    if (!session || session->isRunning() || effort == session->settings().reasoningEffort)
        co_return;
    AgentSettings settings = session->settings();
    settings.reasoningEffort = effort;
    try {
        QCoro::Task<> saving = session->saveSettings(settings);
        co_await std::move(saving);
    } catch (...) {
        showComposerError(QStringLiteral("无法保存思考强度，请稍后重试。"));
    }
}

QCoro::Task<> AgentComposerController::openSettings()
{
    const QPointer<AgentChatSession> session = session_;
    const std::shared_ptr<AgentSettingsDialogOpener> dialog = services_.settingsDialog;
    if (!session || !dialog)
        co_return;
    // The dialog can outlive the session, so the test holds a guarded pointer and gives no message
    // once the session is gone.
    AgentSettingsTest test = [session](AgentSettings draft) -> QCoro::Task<std::optional<QString>> {
        if (!session)
            co_return std::nullopt;
        QCoro::Task<std::optional<QString>> testing = session->testSettings(std::move(draft));
        co_return co_await std::move(testing);
    };
    QCoro::Task<std::optional<AgentSettings>> opening = dialog->open(session->settings(), std::move(test));
    const std::optional<AgentSettings> chosen = co_await std::move(opening);
    // No chosen settings means nothing to save. The session is tested again because it may have
    // been destroyed while the dialog was open. Past this await only locals are used, so the
    // controller itself needs no guard here.
    if (!chosen || !session)
        co_return;
    try {
        QCoro::Task<> saving = session->saveSettings(*chosen);
        co_await std::move(saving);
    } catch (...) {
        showComposerError(QStringLiteral("无法安全保存模型设置，请确认系统凭据库可用后重试。"));
    }
}

QCoro::Task<> AgentComposerController::toggleVoice()
{
    QCoro::Task<> toggling = voice_->toggle();
    co_await std::move(toggling);
}

// ---- The view's calls ----

void AgentComposerController::activateAction()
{
    switch (agentComposerActionLook(listening(), running(), connected(), hasContent()).action) {
    case AgentComposerAction::StopListening:
    case AgentComposerAction::StartListening:
        // The returned task is dropped here and in the request methods below: a QCoro coroutine
        // starts at once and runs on without its task object.
        toggleVoice();
        break;
    case AgentComposerAction::Queue:
    case AgentComposerAction::Send:
        // Queueing and sending share one path, as send() itself tells a running session from an
        // idle one.
        send();
        break;
    case AgentComposerAction::Stop:
        if (session_)
            session_->stop();
        break;
    case AgentComposerAction::Disabled:
        break;
    }
}

void AgentComposerController::requestSend() { send(); }

bool AgentComposerController::canSignIn() const { return bool(AgentGateway::signInRoute()); }

void AgentComposerController::signIn()
{
    // Without a registered route this does nothing; canSignIn() tells the view beforehand whether
    // there is one.
    if (const std::function<void()> route = AgentGateway::signInRoute())
        route();
}
void AgentComposerController::requestPick() { pickAttachments(); }
void AgentComposerController::requestDrop(const QList<QUrl> &urls) { dropFiles(urls); }
void AgentComposerController::requestPaste() { paste(); }
void AgentComposerController::requestModel(const QString &model) { changeModel(model); }

void AgentComposerController::chooseModelEntry(const QVariant &value)
{
    const QVariantMap entry = value.toMap();
    // The settings flag is tested first, so an entry that carries it opens the dialog whatever its
    // model value is. A value that is not such a map does nothing.
    if (entry.value(QStringLiteral("openSettings")).toBool())
        openSettings();
    else if (entry.contains(QStringLiteral("model")))
        changeModel(entry.value(QStringLiteral("model")).toString());
}

void AgentComposerController::requestReasoningEffort(int index)
{
    if (!session_)
        return;
    const QList<AgentReasoningEffort> efforts = supportedAgentReasoningEfforts(session_->settings().model);
    // Must come before the clamp, whose upper bound would be -1 for an empty list. With three
    // efforts, index 5 becomes 2 and index -1 becomes 0.
    if (efforts.isEmpty())
        return;
    changeReasoningEffort(efforts.at(std::clamp(index, 0, int(efforts.size()) - 1)));
}

void AgentComposerController::requestSettings() { openSettings(); }
void AgentComposerController::requestVoice() { toggleVoice(); }

void AgentComposerController::onTextChanged()
{
    const QString text = text_->text();
    // Compared with the last text seen, so a notification without a real change isn't taken for
    // typing. Text that isn't blank expands the composer; clearing it doesn't collapse it here, as
    // that is left to focusChanged().
    if (text != lastText_) {
        lastText_ = text;
        typingResize_ = true;
        if (!text.trimmed().isEmpty())
            expanded_ = true;
    }
    emit changed();
}

void AgentComposerController::focusChanged(bool focused)
{
    focused_ = focused;
    if (focused) {
        expanded_ = true;
        // Tells this expansion apart from a height change caused by typing, which onTextChanged()
        // marks with true.
        typingResize_ = false;
    } else if (!hasContent() && openPopovers_ == 0 && !attachmentsBusy_ && !listening()) {
        expanded_ = false;
        typingResize_ = false;
    }
    emit changed();
}

void AgentComposerController::popoverChanged(bool open)
{
    // Counted rather than flagged, because one popover can open before another has closed. The
    // lower bound keeps an extra close report from making the count negative.
    openPopovers_ = open ? openPopovers_ + 1 : std::max(0, openPopovers_ - 1);
    emit changed();
    // Closing a popover hands the focus back to the input, unless the composer is collapsed.
    if (!open && expanded_)
        emit focusInputRequested();
}

void AgentComposerController::expand()
{
    expanded_ = true;
    typingResize_ = false;
    emit changed();
    emit focusInputRequested();
}

bool AgentComposerController::releasesFocusOnOutsideTap() const
{
    // Matches the collapse conditions in focusChanged(), so a tap that releases the focus also
    // folds the composer. Change the two together.
    return expanded_ && !hasContent() && openPopovers_ == 0 && !attachmentsBusy_ && !listening();
}

double AgentComposerController::textAreaHeight(double composerWidth, const QFont &font) const
{
    return agentComposerTextAreaHeight(text_->text(), font, composerWidth);
}

void AgentComposerController::setSettingsDialogView(QQmlComponent *view)
{
    if (quickSettingsDialog_)
        quickSettingsDialog_->setView(view);
}

QRectF AgentComposerController::reasoningPopoverRect(const QRectF &anchor, double screenWidth, double screenHeight) const
{
    return agentReasoningPopoverRect(anchor, screenWidth, screenHeight);
}

int AgentComposerController::reasoningTrackIndex(double x, double width, int count) const
{
    return agentReasoningTrackIndex(x, width, count);
}

// ---- Keys ----

void AgentComposerController::attachEditor(QQuickItem *editor)
{
    if (editor_ == editor)
        return;
    // The filter moves with the editor; left on the old one, it would still deliver events here.
    // Passing null just detaches.
    if (editor_)
        editor_->removeEventFilter(this);
    editor_ = editor;
    if (editor_)
        editor_->installEventFilter(this);
}

bool AgentComposerController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != editor_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // An input method composing (Pinyin) owns every key until it commits.
    const bool composing = !editor_->property("preeditText").toString().isEmpty();
    // Worked out for the shortcut override as well as the press, but acted on only for the press.
    // Otherwise one key stroke could send or paste twice.
    const AgentComposerKeyOutcome outcome =
        agentComposerKeyOutcome(key->key(), key->modifiers(), composing, !hasContent());
    // Returning false lets the editor handle the key in its usual way, as for ordinary typing.
    if (outcome == AgentComposerKeyOutcome::leaveToField)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed here so no window shortcut takes it; the press comes next.
        event->accept();
        return true;
    }
    switch (outcome) {
    case AgentComposerKeyOutcome::paste:
        paste();
        break;
    case AgentComposerKeyOutcome::unfocus:
        emit unfocusInputRequested();
        break;
    case AgentComposerKeyOutcome::insertLineBreak:
        insertText(QStringLiteral("\n"));
        break;
    case AgentComposerKeyOutcome::send:
        send();
        break;
    case AgentComposerKeyOutcome::leaveToField:
        break;
    }
    // Stops the event here, so the editor doesn't handle the same key again, for example by adding
    // a second line break.
    return true;
}
