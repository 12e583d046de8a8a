#include "mobile/agent/mobile_agent_panel_controller.h"

#include "agent/attachments/quick_agent_file_open_dialog.h"
#include "agent/attachments/system_agent_attachment_picker.h"
#include "agent/panel/agent_composer_rules.h"
#include "agent/panel/agent_detached_work.h"
#include "agent/panel/agent_panel_texts.h"
#include "agent/settings/agent_reasoning_effort.h"
#include "agent/settings/pellam_ai_model.h"
#include "auth/account_session.h"
#include "common/signal_await.h"
#include "mobile/agent/mobile_agent_chat_session_source.h"
#include "mobile/agent/mobile_agent_settings_sheet_controller.h"
#include "mobile/agent/mobile_agent_texts.h"
#include "mobile/agent/mobile_agent_thumbnails.h"
#include "mobile/dialogs/mobile_dialogs.h"
#include "network/web_address.h"
#include "ui/controls/orvex_action_button_style.h"
#include "ui/modal/orvex_modal_host.h"
#include "ui/modal/orvex_modal_route.h"

#include <QDesktopServices>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {

// The buttons' operations run with nobody waiting on them; their outcome shows in the
// controller's state.
constexpr const char *kWorkFailed = "phone agent section:";
const QString kSettingsSaveFailure = QStringLiteral("无法安全保存模型设置，请确认系统凭据库可用后重试。");
// A send the account's model refuses while nobody is signed in: the notice's action opens
// the settings, where a model of one's own goes.
const QString kSignInRefusal = QStringLiteral("请先登录 OrvexDeck 账号再使用 OrvexCode AI，或在设置中填写自己的模型服务。");

// The route's result once it has finished; none when the view that opened it is gone.
QCoro::Task<QVariant> mobileAgentRouteResult(QPointer<OrvexModalRoute> route)
{
    if (!route)
        co_return QVariant();
    // The signal is awaited only while the route is unfinished; for one already finished it has
    // gone by, and the wait might never end.
    if (!route->isFinished())
        co_await nextSignal(route.data(), &OrvexModalRoute::finished);
    // The route can be deleted during the wait, so the pointer is tested again. Callers take the
    // invalid QVariant as a dismissal.
    if (!route || !route->ownerAlive())
        co_return QVariant();
    co_return route->result();
}

} // namespace

MobileAgentPanelController::MobileAgentPanelController(QObject *parent)
    : QObject(parent), timeline_(new MobileAgentTimelineModel(this)), questionCard_(new AgentQuestionCardState(this)),
      input_(new OrvexPlainTextEditingController(this))
{
    // These objects are handed to QML through properties. Explicit C++ ownership keeps the
    // engine's garbage collector off them; they are deleted with this controller, their parent.
    QQmlEngine::setObjectOwnership(input_, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(timeline_, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(questionCard_, QQmlEngine::CppOwnership);
    connect(questionCard_, &AgentQuestionCardState::changed, this, &MobileAgentPanelController::stateChanged);
    useApplicationPresenters();
}

MobileAgentPanelController::~MobileAgentPanelController()
{
    // QObject's own destructor would cut this connection only after the members are destroyed.
    // Cutting it here keeps a late change from running sessionChangedNotification on a
    // half-destroyed controller.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
}

void MobileAgentPanelController::classBegin() { MobileAgentThumbnails::install(qmlEngine(this)); }

// The lambdas capture `this` unguarded, which holds because they are stored in the controller's
// own members. A copy kept elsewhere must not be called after the controller is gone.
void MobileAgentPanelController::useApplicationPresenters()
{
    choose = [this](QString title, QStringList labels, int current) {
        return chooseInView(std::move(title), std::move(labels), current);
    };
    editSettings = [this](AgentSettings settings, SettingsTest test) {
        return editSettingsInView(std::move(settings), std::move(test));
    };
    confirmClear = [this] { return confirmClearInView(); };
    openUrl = [this](const QUrl &url) {
        if (accountSession_)
            return accountSession_->openWebAddress(url);
        // With no account session the address is tested first; one that fails gives false and
        // never reaches the desktop service.
        return isBrowsableWebAddress(url) && QDesktopServices::openUrl(url);
    };
}

void MobileAgentPanelController::setSession(QObject *session)
{
    if (session == sessionObject_.data())
        return;
    // The previous source may live on elsewhere, so its changes must stop refreshing this panel
    // before another takes its place.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    sessionObject_ = session;
    source_ = agentPanelSourceOf<MobileAgentChatSessionSource>(session, ownedSource_);
    if (source_)
        connect(source_, &AgentPanelSessionSource::changed, this, &MobileAgentPanelController::sessionChangedNotification);
    // The panel shows the new session's state, or empties for a null one, before anyone hears of
    // the switch. initialize() comes last, so the changes it causes arrive through the connection
    // made above.
    readSession();
    Q_EMIT sessionChanged();
    if (source_)
        source_->initialize();
}

void MobileAgentPanelController::setIsIOS(bool isIOS)
{
    if (isIOS == isIOS_)
        return;
    isIOS_ = isIOS;
    Q_EMIT lookChanged();
}

void MobileAgentPanelController::setView(QQuickItem *view)
{
    if (view == view_)
        return;
    view_ = view;
    Q_EMIT lookChanged();
}

MobileAgentSessionControls *MobileAgentPanelController::controls() const
{
    // The source and the controls are separate base classes, so this is a cast across the object
    // and not down it. It gives null for a missing source or one without the phone's operations,
    // hence the null checks at the callers.
    return dynamic_cast<MobileAgentSessionControls *>(source_.data());
}

void MobileAgentPanelController::sessionChangedNotification()
{
    // The refusal is over once a turn runs or the settings no longer need the account.
    if (settingsNotice_ == kSignInRefusal && (running() || !controls() || !controls()->needsSignIn()))
        settingsNotice_.reset();
    // The notice is cleared before this read, so the stateChanged that readSession emits covers
    // both.
    readSession();
    if (running())
        Q_EMIT followRequested();
}

// Every copied value falls back to empty without a source, so nothing of the last session stays on
// display. Unset settings also feed configured(), which picks the empty text and the input hint.
void MobileAgentPanelController::readSession()
{
    const MobileAgentSessionControls *controls = this->controls();
    settings_ = controls ? controls->settings() : AgentSettings();
    timeline_->setMessages(source_ ? source_->messages() : QList<AgentChatMessage>());
    todos_ = source_ ? source_->todos() : QList<AgentTodoItem>();
    approval_ = source_ ? source_->pendingApproval() : std::nullopt;
    // If the card emits changed during sync, the constructor's connection passes it on as
    // stateChanged. Syncing last means the listeners then find the other copies already up to
    // date.
    questionCard_->sync(source_ ? source_->pendingQuestion() : std::nullopt);
    Q_EMIT stateChanged();
}

QString MobileAgentPanelController::title() const { return source_ ? source_->activeConversationTitle() : QString(); }

QString MobileAgentPanelController::statusLine() const
{
    return MobileAgentTexts::statusLine(AgentConnectionStage(connectionStage()), configured());
}

int MobileAgentPanelController::connectionStage() const
{
    // Without a source the stage is idle, so neither the spinner nor the retry button shows.
    return int(source_ ? source_->connectionStage() : AgentConnectionStage::idle);
}

bool MobileAgentPanelController::running() const { return source_ && source_->isRunning(); }

bool MobileAgentPanelController::showSpinner() const
{
    return !hasMessages() && connectionStage() == int(AgentConnectionStage::connecting);
}

bool MobileAgentPanelController::showRetry() const
{
    return !hasMessages() && connectionStage() == int(AgentConnectionStage::failed);
}

bool MobileAgentPanelController::showWorking() const
{
    const QList<MobileAgentMessageRow> &rows = timeline_->rows();
    // Shows only between the user's message and the first row of the answer: once the last row has
    // another role, the row itself shows progress.
    return running() && !rows.isEmpty() && rows.last().role == QStringLiteral("user");
}

QString MobileAgentPanelController::emptyText() const
{
    return configured() ? QStringLiteral("输入任务开始对话") : QStringLiteral("先配置模型，再开始对话");
}

QString MobileAgentPanelController::workspaceNotice() const
{
    const MobileAgentSessionControls *controls = this->controls();
    return controls ? controls->workspaceNotice() : QString();
}

QString MobileAgentPanelController::todoCount() const { return MobileAgentTexts::todoCount(todos_); }

QString MobileAgentPanelController::todoCurrent() const { return MobileAgentTexts::todoCurrent(todos_); }

QVariantList MobileAgentPanelController::conversations() const
{
    QVariantList rows;
    const MobileAgentSessionControls *controls = this->controls();
    if (!controls)
        return rows;
    const QString active = controls->activeConversationId();
    for (const AgentConversationSummary &summary : controls->conversations())
        rows.append(QVariantMap{{QStringLiteral("id"), summary.id},
                                {QStringLiteral("title"), summary.title},
                                {QStringLiteral("preview"), summary.preview},
                                {QStringLiteral("active"), summary.id == active}});
    return rows;
}

QString MobileAgentPanelController::inputHint() const
{
    return configured() ? QStringLiteral("输入任务") : QStringLiteral("先配置模型");
}

QStringList MobileAgentPanelController::attachmentNames() const
{
    // The names keep the order of attachments_, so a name's position is the index removeAttachment
    // takes.
    QStringList names;
    for (const AgentAttachment &attachment : attachments_)
        names.append(attachment.name);
    return names;
}

void MobileAgentPanelController::setPlanMode(bool on)
{
    if (on == planMode_)
        return;
    planMode_ = on;
    Q_EMIT stateChanged();
}

QString MobileAgentPanelController::modelLabel() const { return MobileAgentTexts::modelChipLabel(settings_); }

bool MobileAgentPanelController::effortShown() const
{
    return !supportedAgentReasoningEfforts(settings_.model).isEmpty();
}

QString MobileAgentPanelController::effortLabel() const { return MobileAgentTexts::effortChipLabel(settings_); }

void MobileAgentPanelController::createConversation()
{
    // Ignored while a turn runs, as are switching, deleting and clearing.
    if (controls() && !running())
        controls()->createConversation();
}

void MobileAgentPanelController::toggleHistory()
{
    showHistory_ = !showHistory_;
    Q_EMIT stateChanged();
}

void MobileAgentPanelController::selectConversation(const QString &id) { runDetachedAgentWork(selectConversationNow(id), kWorkFailed); }

QCoro::Task<> MobileAgentPanelController::selectConversationNow(QString id)
{
    if (!controls() || running())
        co_return;
    // The controller can be deleted while the switch is awaited; the history flag is touched only
    // if it still exists.
    QPointer<MobileAgentPanelController> self(this);
    co_await controls()->switchConversation(std::move(id));
    if (!self)
        co_return;
    showHistory_ = false;
    Q_EMIT stateChanged();
}

void MobileAgentPanelController::deleteConversation(const QString &id)
{
    if (controls() && !running())
        controls()->deleteConversation(id);
}

void MobileAgentPanelController::clearConversation() { runDetachedAgentWork(clearConversationNow(), kWorkFailed); }

QCoro::Task<> MobileAgentPanelController::clearConversationNow()
{
    if (!controls() || running())
        co_return;
    QPointer<MobileAgentPanelController> self(this);
    const bool confirmed = co_await confirmClear();
    // The source can go while the question is on screen, so controls() is looked up again and not
    // kept from before the wait.
    if (self && confirmed && controls())
        controls()->clearConversation();
}

void MobileAgentPanelController::retryConnection()
{
    if (source_)
        source_->retryConnection();
}

void MobileAgentPanelController::approve()
{
    // approval_ is the copy from the last read, so a tap with no approval on display does nothing.
    if (source_ && approval_)
        source_->approveTool();
}

void MobileAgentPanelController::reject()
{
    if (source_ && approval_)
        source_->rejectTool();
}

void MobileAgentPanelController::submitQuestions()
{
    // Asks the source and not only the card, so answers aren't sent for a question that has
    // already gone.
    if (source_ && source_->pendingQuestion() && questionCard_->answerable())
        source_->answerQuestions(questionCard_->answers());
}

void MobileAgentPanelController::cancelQuestions()
{
    if (source_ && source_->pendingQuestion())
        source_->cancelQuestions();
}

void MobileAgentPanelController::send()
{
    // Blank text counts as empty, but attachments are enough on their own: spaces with one file
    // send an empty text and that file, while spaces alone send nothing. Every early return below
    // comes before the clearing, so the draft survives it.
    const QString text = input_->text().trimmed();
    if (!source_ || (text.isEmpty() && attachments_.isEmpty()))
        return;
    // The phone never queues a message during a turn.
    if (running())
        return;
    if (!configured()) {
        openSettings();
        return;
    }
    if (controls() && controls()->needsSignIn()) {
        // Nothing is sent: the task and its attachments stay for after the sign-in or
        // the settings.
        settingsNotice_ = kSignInRefusal;
        Q_EMIT stateChanged();
        return;
    }
    // Copies are taken because the composer is emptied before the source gets the task; whatever
    // the source emits during send then finds it already clear. Plan mode is reset too, so it
    // holds for one message.
    const QList<AgentAttachment> attachments = attachments_;
    const bool plan = planMode_;
    setInputText(QString());
    attachments_.clear();
    attachmentNotice_.reset();
    planMode_ = false;
    Q_EMIT stateChanged();
    source_->send(text, attachments, plan);
}

void MobileAgentPanelController::stop()
{
    if (source_ && running())
        source_->stop();
}

void MobileAgentPanelController::pickAttachments()
{
    if (pickingAttachments_ || running())
        return;
    runDetachedAgentWork(pickLocalAttachments(), kWorkFailed);
}

QCoro::Task<> MobileAgentPanelController::pickLocalAttachments()
{
    QPointer<MobileAgentPanelController> self(this);
    // Raised before the first await and lowered once the picker is done, this flag makes
    // pickAttachments ignore further taps while the picker is open.
    pickingAttachments_ = true;
    attachmentNotice_.reset();
    Q_EMIT stateChanged();
    // Made on first use, because the constructor has neither the QML engine nor the view's window.
    // A picker set beforehand is kept, and the one made here serves later picks too.
    if (!attachmentPicker) {
        QQmlEngine *engine = qmlEngine(this);
        attachmentPicker = std::make_shared<SystemAgentAttachmentPicker>(
            std::make_shared<QuickAgentFileOpenDialog>(engine, view_ ? view_->window() : nullptr));
    }
    // This second reference keeps the picker alive through the await even if the controller, which
    // holds the other, is deleted.
    const std::shared_ptr<AgentAttachmentPicker> picker = attachmentPicker;
    // The failure is carried out of the handler, so the single check of `self` below covers both
    // success and failure before any member is written.
    std::exception_ptr failure;
    AgentAttachmentPickResult result;
    try {
        result = co_await picker->pick(attachments_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    pickingAttachments_ = false;
    if (failure) {
        attachmentNotice_ = QStringLiteral("无法读取附件：") + agentFailureText(failure);
    } else {
        attachments_.append(result.attachments);
        attachmentNotice_ = result.notice;
    }
    Q_EMIT stateChanged();
}

void MobileAgentPanelController::removeAttachment(int index)
{
    // With two attachments only 0 and 1 pass; -1 or 2, such as from a tap on a row just removed,
    // is dropped.
    if (index < 0 || index >= attachments_.size())
        return;
    attachments_.removeAt(index);
    Q_EMIT stateChanged();
}

void MobileAgentPanelController::chooseModel()
{
    // While a turn runs the model chip opens the settings instead.
    if (running()) {
        openSettings();
        return;
    }
    runDetachedAgentWork(chooseModelNow(), kWorkFailed);
}

QCoro::Task<> MobileAgentPanelController::chooseModelNow()
{
    QPointer<MobileAgentPanelController> self(this);
    const AgentSettings settings = settings_;
    const QStringList models = settings.availableModels();
    // The stored name may be another form of a listed one, so the canonical name is looked up. If
    // that isn't in the list either, indexOf gives -1 and no row is the current one.
    const QString current = pellamAiCanonicalModel(settings.model).value_or(settings.model);
    QStringList labels;
    for (const QString &model : models)
        labels.append(pellamAiModelLabel(model));
    const std::optional<int> chosen = co_await choose(QStringLiteral("选择模型"), labels, int(models.indexOf(current)));
    // The index comes from a replaceable chooser, so it is checked against the list: with three
    // models 0 to 2 are accepted, and anything else changes nothing.
    if (!self || !chosen || *chosen < 0 || *chosen >= models.size())
        co_return;
    const QString model = models[*chosen];
    // Compared with the stored name, not the canonical one: picking the marked row still saves
    // when the stored name was another form of it.
    if (model == settings.model)
        co_return;
    // Built from settings_ as it is now, not from the copy taken before the chooser opened, so
    // changes that arrived meanwhile are kept.
    AgentSettings next = settings_;
    next.model = model;
    // The old effort may not suit the new model, so the effective one for that model is stored;
    // where there is none, the old value stays.
    next.reasoningEffort = effectiveAgentReasoningEffort(model, settings_.reasoningEffort).value_or(settings_.reasoningEffort);
    co_await saveSettings(std::move(next));
}

void MobileAgentPanelController::chooseReasoning()
{
    if (!running())
        runDetachedAgentWork(chooseReasoningNow(), kWorkFailed);
}

QCoro::Task<> MobileAgentPanelController::chooseReasoningNow()
{
    QPointer<MobileAgentPanelController> self(this);
    const QList<AgentReasoningEffort> efforts = supportedAgentReasoningEfforts(settings_.model);
    if (efforts.isEmpty())
        co_return;
    // The marked row is the effort in effect, which can differ from the stored one; failing that,
    // it is the first supported. Picking the marked row saves nothing, even where the stored value
    // differs.
    const AgentReasoningEffort current =
        effectiveAgentReasoningEffort(settings_.model, settings_.reasoningEffort).value_or(efforts.first());
    QStringList labels;
    for (AgentReasoningEffort effort : efforts)
        labels.append(agentReasoningEffortLabel(effort));
    const std::optional<int> chosen = co_await choose(QStringLiteral("思考强度"), labels, int(efforts.indexOf(current)));
    if (!self || !chosen || *chosen < 0 || *chosen >= efforts.size() || efforts[*chosen] == current)
        co_return;
    AgentSettings next = settings_;
    next.reasoningEffort = efforts[*chosen];
    co_await saveSettings(std::move(next));
}

void MobileAgentPanelController::openSettings() { runDetachedAgentWork(openSettingsNow(), kWorkFailed); }

QCoro::Task<> MobileAgentPanelController::openSettingsNow()
{
    if (!controls())
        co_return;
    QPointer<MobileAgentPanelController> self(this);
    // The sheet may outlive the source it was opened over (the section let go of the
    // session, or the session went): the test reaches it only while it is there.
    QPointer<AgentPanelSessionSource> source = source_;
    // A coroutine lambda's captures live in the lambda object, not in the coroutine's frame, so
    // `source` is read only before the await. Keep it that way if this grows.
    SettingsTest test = [source](AgentSettings settings) -> QCoro::Task<std::optional<QString>> {
        auto *controls = dynamic_cast<MobileAgentSessionControls *>(source.data());
        if (!controls)
            co_return QStringLiteral("会话已关闭。");
        co_return co_await controls->testSettings(std::move(settings));
    };
    const std::optional<AgentSettings> edited = co_await editSettings(settings_, std::move(test));
    if (self && edited)
        co_await saveSettings(*edited);
}

QCoro::Task<bool> MobileAgentPanelController::saveSettings(AgentSettings settings)
{
    QPointer<MobileAgentPanelController> self(this);
    // Watched through the save: a session object deleted before the call returns makes the save
    // count as failed, even if nothing was thrown.
    QPointer<QObject> session = sessionObject_;
    bool saved = false;
    try {
        // With no controls this is skipped and `saved` stays false, so the user sees the failure
        // notice.
        if (MobileAgentSessionControls *controls = this->controls()) {
            co_await controls->saveSettings(std::move(settings));
            saved = bool(session);
        }
    } catch (const std::exception &) {
        saved = false;
    }
    if (!self)
        co_return saved;
    // A successful save clears whichever notice is up, the sign-in refusal included, and
    // readSession announces it. With no notice up, nothing is emitted here.
    if (saved && settingsNotice_) {
        settingsNotice_.reset();
        readSession();
    } else if (!saved) {
        settingsNotice_ = kSettingsSaveFailure;
        Q_EMIT stateChanged();
    }
    co_return saved;
}

bool MobileAgentPanelController::openLink(const QString &text)
{
    const std::optional<QUrl> url = AgentPanelTexts::externalLinkUrl(text);
    // Text that gives no external link returns false. The function itself is tested because it can
    // be replaced, and calling an empty std::function throws.
    return url && openUrl && openUrl(*url);
}

QCoro::Task<std::optional<int>> MobileAgentPanelController::chooseInView(QString title, QStringList labels, int current)
{
    if (isIOS_) {
        QList<MobileSheetAction> actions;
        for (int i = 0; i < labels.size(); ++i)
            actions.append(MobileSheetAction{labels[i], i, false, i == current, QStringLiteral("mobile-agent-choice-%1").arg(i)});
        const QVariant chosen = co_await showMobileActionSheet(view_, title, actions);
        // The validity of the result, not its value, marks a dismissal: the first row returns 0, a
        // real choice, while a closed sheet returns an invalid value.
        co_return chosen.isValid() ? std::optional<int>(chosen.toInt()) : std::nullopt;
    }
    QPointer<OrvexModalRoute> route = MobileDialogs::instance()->showModalSheet(
        view_, choiceSheet_,
        {{QStringLiteral("isIOS"), false},
         {QStringLiteral("chooser"), true},
         {QStringLiteral("properties"),
          QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("labels"), labels},
                      {QStringLiteral("current"), current}}}});
    const QVariant chosen = co_await mobileAgentRouteResult(route);
    co_return chosen.isValid() ? std::optional<int>(chosen.toInt()) : std::nullopt;
}

QCoro::Task<std::optional<AgentSettings>> MobileAgentPanelController::editSettingsInView(AgentSettings settings,
                                                                                        SettingsTest test)
{
    auto *draft = new MobileAgentSettingsSheetController(settings, std::move(test));
    // The Android look's choosers inside the sheet mark no row.
    QPointer<MobileAgentPanelController> self(this);
    // The draft belongs to the open sheet and can outlast the controller, so it holds a guarded
    // pointer and treats a missing controller as a dismissed chooser.
    draft->choose = [self](QString title, QStringList labels, int current) -> QCoro::Task<std::optional<int>> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->chooseInView(std::move(title), std::move(labels), self->isIOS_ ? current : -1);
    };
    QPointer<OrvexModalRoute> route = MobileDialogs::instance()->showModalSheet(
        view_, settingsSheet_,
        {{QStringLiteral("isIOS"), isIOS_},
         {QStringLiteral("properties"), QVariantMap{{QStringLiteral("isIOS"), isIOS_},
                                                    {QStringLiteral("controller"), QVariant::fromValue<QObject *>(draft)}}}});
    // The draft lives until the sheet has closed (the route may be gone by then).
    std::unique_ptr<MobileAgentSettingsSheetController> owned(draft);
    const QVariant closed = co_await mobileAgentRouteResult(route);
    // Only a sheet closed with true yields the edited draft, which openSettingsNow then saves. Any
    // other ending gives no settings and leaves the stored ones alone.
    if (!closed.isValid() || !closed.toBool())
        co_return std::nullopt;
    co_return owned->draft();
}

QCoro::Task<bool> MobileAgentPanelController::confirmClearInView()
{
    const QString title = QStringLiteral("清空当前对话？");
    const QString message = QStringLiteral("当前对话内容会从设备本地历史中移除。");
    if (isIOS_) {
        // The clear action carries true as its value, so an invalid answer, or one that isn't
        // true, keeps the conversation.
        const QList<MobileSheetAction> actions{MobileSheetAction{QStringLiteral("清空"), true, true, false,
                                                                 QStringLiteral("mobile-agent-clear-confirm")}};
        const QVariant answer = co_await showMobileAlert(view_, title, message, QStringLiteral("取消"), actions);
        co_return answer.isValid() && answer.toBool();
    }
    QVariantMap options;
    options.insert(QStringLiteral("title"), title);
    options.insert(QStringLiteral("message"), message);
    options.insert(QStringLiteral("confirmLabel"), QStringLiteral("清空"));
    options.insert(QStringLiteral("confirmRole"), int(OrvexActionRole::Destructive));
    options.insert(QStringLiteral("confirmKey"), QStringLiteral("mobile-agent-clear-confirm"));
    co_return co_await showOrvexConfirmDialog(options);
}
