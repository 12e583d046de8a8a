/*
 * Keeps an editable copy of the agent's model settings for the phone's settings sheet and tells
 * the view about changes through one signal, changed(). Setters write the fields, while labels,
 * hints and visibility are worked out from them on each read, so no derived value can go stale.
 * draft() joins the fields into settings again, and the connection test runs on that result. The
 * choosers and the test are coroutines that suspend until an answer comes, and they check that the
 * controller still exists before they write to it.
 */
#include "mobile/agent/mobile_agent_settings_sheet_controller.h"

#include "mobile/agent/mobile_agent_texts.h"

#include <QPointer>

namespace {

// The chooser answers with an index, so the labels offered and the protocol taken must both come
// from this list in the same order.
const QList<AgentApiProtocol> kMobileAgentProtocols{AgentApiProtocol::openAiChat, AgentApiProtocol::openAiResponses,
                                                    AgentApiProtocol::anthropicMessages};

// The provider tools in the sheet's order with the enum names their rows are keyed by.
const QList<std::pair<AgentProviderTool, QString>> &mobileAgentProviderTools()
{
    static const QList<std::pair<AgentProviderTool, QString>> tools{
        {AgentProviderTool::webSearch, QStringLiteral("webSearch")},
        {AgentProviderTool::fileSearch, QStringLiteral("fileSearch")},
        {AgentProviderTool::codeInterpreter, QStringLiteral("codeInterpreter")},
        {AgentProviderTool::imageGeneration, QStringLiteral("imageGeneration")}};
    return tools;
}

} // namespace

// An empty test is accepted, and runTest() then returns at once.
MobileAgentSettingsSheetController::MobileAgentSettingsSheetController(const AgentSettings &settings, Test test,
                                                                       QObject *parent)
    : QObject(parent), test_(std::move(test)), text_(AgentSettingsFormText::of(settings)), protocol_(settings.protocol),
      effort_(settings.reasoningEffort), contextTokens_(settings.contextWindowTokens),
      providerTools_(settings.providerTools)
{
}

// Also serves as the change notification of the edits, so it emits even when there was no message.
// testSucceeded_ keeps its last value and therefore means something only together with a message.
void MobileAgentSettingsSheetController::clearTestMessage()
{
    testMessage_.reset();
    Q_EMIT changed();
}

void MobileAgentSettingsSheetController::editText(QString AgentSettingsFormText::*field, const QString &text)
{
    // Writing back the same text neither clears a test result nor emits changed().
    if (text_.*field == text)
        return;
    text_.*field = text;
    clearTestMessage();
}

void MobileAgentSettingsSheetController::setModel(const QString &text)
{
    if (text == text_.model)
        return;
    // The effort moves before editText() emits changed(), so the view reads the new model and its
    // effort together. A text without an effective effort leaves effort_ as it was.
    if (const std::optional<AgentReasoningEffort> effective = effectiveAgentReasoningEffort(text, effort_))
        effort_ = *effective;
    editText(&AgentSettingsFormText::model, text);
}

void MobileAgentSettingsSheetController::setShowKey(bool show)
{
    if (show == showKey_)
        return;
    showKey_ = show;
    Q_EMIT changed();
}

QString MobileAgentSettingsSheetController::endpointHint() const { return agentEndpointHint(protocol_); }

QString MobileAgentSettingsSheetController::protocolLabel() const { return agentApiProtocolLabel(protocol_); }

QString MobileAgentSettingsSheetController::protocolDescription() const
{
    return agentApiProtocolDescription(protocol_);
}

void MobileAgentSettingsSheetController::setProtocol(AgentApiProtocol protocol)
{
    // The provider tools are left alone, so switching to another protocol and back finds the same
    // ones on. Choosing the current protocol again still clears the test result.
    protocol_ = protocol;
    clearTestMessage();
}

bool MobileAgentSettingsSheetController::effortShown() const
{
    return !supportedAgentReasoningEfforts(text_.model).isEmpty();
}

QString MobileAgentSettingsSheetController::effortLabel() const
{
    // Shows the effort the model runs with, which can differ from effort_; draft() uses the same
    // value.
    return agentReasoningEffortLabel(MobileAgentTexts::shownEffort(text_.model, effort_));
}

void MobileAgentSettingsSheetController::setReasoningEffort(AgentReasoningEffort effort)
{
    effort_ = effort;
    clearTestMessage();
}

void MobileAgentSettingsSheetController::setContextTokens(int tokens)
{
    // A new window keeps a shown test result.
    contextTokens_ = tokens;
    Q_EMIT changed();
}

QString MobileAgentSettingsSheetController::contextLabel() const { return MobileAgentTexts::formatTokens(contextTokens_); }

QVariantList MobileAgentSettingsSheetController::providerTools() const
{
    // The tool travels to the view as an int and comes back through setProviderTool().
    QVariantList rows;
    for (const auto &[tool, name] : mobileAgentProviderTools())
        rows.append(QVariantMap{{QStringLiteral("tool"), int(tool)},
                                {QStringLiteral("key"), QStringLiteral("mobile-agent-provider-") + name},
                                {QStringLiteral("label"), agentProviderToolLabel(tool)},
                                {QStringLiteral("description"), agentProviderToolDescription(tool)},
                                {QStringLiteral("on"), providerTools_.contains(tool)}});
    return rows;
}

bool MobileAgentSettingsSheetController::vectorStoresShown() const
{
    // fileSearch stays in the list when the protocol changes, so the protocol has to be checked as
    // well.
    return toolsShown() && providerTools_.contains(AgentProviderTool::fileSearch);
}

void MobileAgentSettingsSheetController::setProviderTool(int tool, bool on)
{
    // The number comes from the view, so its range is checked before the cast, with
    // imageGeneration taken as the highest value. Unlike the other edits, this one is ignored
    // while a test runs.
    if (testing_ || tool < 0 || tool > int(AgentProviderTool::imageGeneration))
        return;
    const AgentProviderTool value = AgentProviderTool(tool);
    // Switching on a tool that is already on adds no second entry. A tool switched on later goes
    // to the end of the list, while the rows keep their fixed order.
    if (on && !providerTools_.contains(value))
        providerTools_.append(value);
    else if (!on)
        providerTools_.removeAll(value);
    clearTestMessage();
}

QCoro::Task<> MobileAgentSettingsSheetController::runTest()
{
    // One test runs at a time; a second call during the wait does nothing.
    if (testing_ || !test_)
        co_return;
    QPointer<MobileAgentSettingsSheetController> self(this);
    testing_ = true;
    testMessage_.reset();
    Q_EMIT changed();
    // The copy lives in the coroutine's frame, so the function outlasts the controller if the
    // sheet closes during the wait. The draft is taken once here, so later edits do not reach the
    // running test.
    const Test test = test_;
    const std::optional<QString> failure = co_await test(draft());
    // The controller may have been destroyed during the wait; the QPointer is null then and no
    // member may be touched.
    if (!self)
        co_return;
    testing_ = false;
    // No value means success. A present text counts as a failure, even an empty one.
    testSucceeded_ = !failure;
    testMessage_ = failure.value_or(QStringLiteral("模型连接成功。"));
    Q_EMIT changed();
}

// Drops the returned task: a QCoro task starts at once and runs on after its handle is gone.
void MobileAgentSettingsSheetController::chooseProtocol() { chooseProtocolNow(); }

QCoro::Task<> MobileAgentSettingsSheetController::chooseProtocolNow()
{
    if (!choose)
        co_return;
    QPointer<MobileAgentSettingsSheetController> self(this);
    QStringList labels;
    for (AgentApiProtocol protocol : kMobileAgentProtocols)
        labels.append(agentApiProtocolLabel(protocol));
    const std::optional<int> chosen = co_await choose(QStringLiteral("API 协议"), labels, -1);
    // No answer, or an index outside the list, leaves the protocol unchanged.
    if (self && chosen && *chosen >= 0 && *chosen < kMobileAgentProtocols.size())
        setProtocol(kMobileAgentProtocols[*chosen]);
}

void MobileAgentSettingsSheetController::chooseReasoning() { chooseReasoningNow(); }

QCoro::Task<> MobileAgentSettingsSheetController::chooseReasoningNow()
{
    // Read once before the wait, so the answered index still matches the labels shown if the model
    // changes meanwhile.
    const QList<AgentReasoningEffort> efforts = supportedAgentReasoningEfforts(text_.model);
    if (!choose || efforts.isEmpty())
        co_return;
    QPointer<MobileAgentSettingsSheetController> self(this);
    QStringList labels;
    for (AgentReasoningEffort effort : efforts)
        labels.append(agentReasoningEffortLabel(effort));
    // An effort missing from the list gives -1 from indexOf(), which the chooser takes as no
    // current row.
    const std::optional<AgentReasoningEffort> current = effectiveAgentReasoningEffort(text_.model, effort_);
    const std::optional<int> chosen =
        co_await choose(QStringLiteral("思考强度"), labels, current ? int(efforts.indexOf(*current)) : -1);
    if (self && chosen && *chosen >= 0 && *chosen < efforts.size())
        setReasoningEffort(efforts[*chosen]);
}

void MobileAgentSettingsSheetController::chooseContextWindow() { chooseContextWindowNow(); }

QCoro::Task<> MobileAgentSettingsSheetController::chooseContextWindowNow()
{
    if (!choose)
        co_return;
    QPointer<MobileAgentSettingsSheetController> self(this);
    QStringList labels;
    for (int tokens : kContextWindows)
        labels.append(MobileAgentTexts::formatTokens(tokens));
    const std::optional<int> chosen = co_await choose(QStringLiteral("上下文窗口"), labels, -1);
    if (self && chosen && *chosen >= 0 && *chosen < kContextWindows.size())
        setContextTokens(kContextWindows[*chosen]);
}

AgentSettings MobileAgentSettingsSheetController::draft() const
{
    // Carries the effort shown on the sheet rather than the raw effort_, so what is tested matches
    // what the user sees.
    return text_.settings(protocol_, providerTools_, contextTokens_, MobileAgentTexts::shownEffort(text_.model, effort_));
}
