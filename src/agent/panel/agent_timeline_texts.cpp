/*
 * Gives QML one object to ask for the texts, flags and sizes that timeline views show. Calls that
 * take a message value first turn it back into an AgentChatMessage and then derive everything from
 * that, while the rest convert their arguments and pass them to the shared helpers. The object
 * holds no data of its own, so calls may come in any order and the same message can be asked about
 * repeatedly. Only the monospace family is remembered, in a function-level static.
 */
#include "agent/panel/agent_timeline_texts.h"

#include "agent/panel/agent_panel_texts.h"

#include "agent/artifacts/agent_provider_image_artifact.h"
#include "agent/artifacts/agent_provider_web_result.h"
#include "agent/panel/agent_message_values.h"
#include "agent/panel/agent_provider_image_names.h"
#include "agent/panel/agent_reasoning_titles.h"
#include "agent/panel/agent_tool_presentation.h"
#include "agent/panel/agent_work_process.h"
#include "ui/theme/orvex_monospace_families.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>

// Private, so QML cannot default-construct the singleton and has to go through create().
AgentTimelineTexts::AgentTimelineTexts(QObject *parent) : QObject(parent) {}

AgentTimelineTexts *AgentTimelineTexts::create(QQmlEngine *, QJSEngine *)
{
    // No parent is set: the QML engine takes ownership of the object a singleton factory returns.
    return new AgentTimelineTexts;
}

// Builds a tool card's whole description in one map, so its entries all come from the same state
// of the message. The keys are the contract with the QML side, and renaming one here breaks its
// readers without a compile error.
QVariantMap AgentTimelineTexts::toolCard(const QVariantMap &value) const
{
    const AgentChatMessage message = agentChatMessageFromValue(value);
    // Either sign is enough: a step flagged as an error counts as failed whatever its status says.
    const bool failed = message.isError || message.toolStatus == AgentToolStatus::failed;
    // Waiting for approval counts as busy too, since the step has not finished.
    const bool busy =
        message.toolStatus == AgentToolStatus::running || message.toolStatus == AgentToolStatus::awaitingApproval;
    // Names are compared exactly below, case included, unlike the folded comparison used for
    // grouping.
    const QString name = message.toolName.value_or(QString());
    const qsizetype imageCount =
        name == u"ImageGeneration" ? agentProviderImageArtifacts(message.toolArguments, message.content).size() : 0;
    QVariantList webResults;
    if (name == u"WebSearch" || name == u"FileSearch") {
        for (const AgentProviderWebResult &result : agentProviderWebResults(message.toolArguments, message.content))
            webResults.append(QVariantMap{{QStringLiteral("title"), result.title},
                                          {QStringLiteral("url"), result.url},
                                          {QStringLiteral("source"), result.source}});
    }
    // Output of white space alone counts as none, so it does not make a card expandable.
    const bool hasOutput = !message.content.trimmed().isEmpty();
    // A card with images does not expand, even with output. Otherwise output or at least one web
    // result is enough, so a search with blank content but two results still opens.
    return {
        {QStringLiteral("label"), AgentToolPresentation::label(message.toolName)},
        {QStringLiteral("icon"), AgentToolPresentation::icon(message.toolName)},
        {QStringLiteral("target"), AgentToolPresentation::target(message)},
        {QStringLiteral("statusLabel"), AgentToolPresentation::statusLabel(message.toolStatus, failed)},
        {QStringLiteral("outputKind"), AgentToolPresentation::outputKind(message.toolName)},
        {QStringLiteral("failed"), failed},
        {QStringLiteral("busy"), busy},
        {QStringLiteral("hasOutput"), hasOutput},
        {QStringLiteral("imageCount"), int(imageCount)},
        {QStringLiteral("webResults"), webResults},
        {QStringLiteral("expandable"), imageCount == 0 && (hasOutput || !webResults.isEmpty())},
        {QStringLiteral("isRead"), AgentToolPresentation::isReadTool(message)},
    };
}

// Uses the same name test and the same extraction as imageCount in toolCard(). Change both
// together, or the count and the list will disagree.
QVariantList AgentTimelineTexts::images(const QVariantMap &value) const
{
    const AgentChatMessage message = agentChatMessageFromValue(value);
    QVariantList images;
    // An unset tool name compares unequal as well, so it also gives the empty list.
    if (message.toolName != QStringLiteral("ImageGeneration"))
        return images;
    for (const AgentProviderImageArtifact &image : agentProviderImageArtifacts(message.toolArguments, message.content))
        images.append(QVariantMap{{QStringLiteral("label"), image.title},
                                  {QStringLiteral("mimeType"), image.mimeType},
                                  {QStringLiteral("source"), image.source}});
    return images;
}

QStringList AgentTimelineTexts::reasoningTitles(const QString &text) const
{
    return AgentReasoningTitles::titles(text);
}

QString AgentTimelineTexts::toolStatusLabel(const QString &status, bool failed) const
{
    return AgentToolPresentation::statusLabel(agentToolStatusFromName(status), failed);
}

// QML passes times as doubles in milliseconds, which are converted here before the elapsed time is
// worked out and formatted.
QString AgentTimelineTexts::workTimerText(const QString &label, double startedAt, double endedAt, bool running,
                                          double now, double paused) const
{
    // The fraction of a millisecond is cut off before scaling: 1500.7 becomes 1500 and then
    // 1500000 microseconds.
    const auto at = [](double ms) { return AgentDateTime::fromMicrosecondsSinceEpoch(qint64(ms) * 1000); };
    // Only a negative value means no end; 0 is a real time, the epoch itself.
    const std::optional<AgentDateTime> end = endedAt < 0 ? std::nullopt : std::optional<AgentDateTime>(at(endedAt));
    const auto elapsed = AgentWorkProcess::elapsed(at(startedAt), end, running, at(now),
                                                   std::chrono::milliseconds(qint64(std::max(0.0, paused))));
    return AgentWorkProcess::timerText(label, elapsed);
}

double AgentTimelineTexts::galleryTileWidth(double available, int imageCount) const
{
    return AgentProviderImageNames::tileWidth(available, imageCount);
}

QString AgentTimelineTexts::remotePathName(const QString &path) const
{
    return AgentToolPresentation::remotePathName(path);
}

void AgentTimelineTexts::copyText(const QString &text) const
{
    QGuiApplication::clipboard()->setText(text);
}

// The lookup runs on the first call and its answer is kept for the life of the process, which fits
// the property being CONSTANT. The font database needs a QGuiApplication, so the first call must
// come after that exists.
QString AgentTimelineTexts::monospaceFamily() const
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        // The order of the candidates decides: the first one installed wins, not the first
        // installed family that happens to be a candidate.
        for (const QString &candidate : orvexMonospaceFamilies())
            if (installed.contains(candidate))
                return candidate;
        // With no candidate installed, the generic family name leaves the choice to the platform's
        // font matching.
        return QStringLiteral("monospace");
    }();
    return family;
}

double AgentTimelineTexts::userBubbleWidth(double available) const
{
    return AgentPanelTexts::userBubbleWidth(available);
}
