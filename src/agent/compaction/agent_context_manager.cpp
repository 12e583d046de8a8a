/*
 * Measures a history in estimated tokens and shrinks it when it reaches the input limit. Text
 * counts feed the message and tool counts, and estimate sums these and compares the total with
 * limits derived from the window. prepare starts from that estimate and splits the history into an
 * older head and a recent part. It has the summariser condense the head, then joins the head's own
 * instructions, the summary, carried-over provider items and the recent part, and estimates again.
 * The marker at the start of a summary lets a later pass recognise it and fold it into the next
 * one.
 */
#include "agent/compaction/agent_context_manager.h"

#include "agent/compaction/agent_context_summary.h"
#include "agent/records/agent_format_exception.h"
#include "agent/records/agent_json.h"
#include "agent/records/agent_provider_context.h"
#include "agent/settings/agent_settings.h"
#include "agent/records/agent_text.h"

#include <algorithm>
#include <limits>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kRecentWithoutUserMessage = 4;
constexpr int kPersistentProviderItems = 3;

// The cost of a JSON value is that of its dumped text, so keys, quotes and brackets count too.
int jsonTokens(const Json &value) { return AgentContextManager::textTokens(AgentJson::fromStd(AgentJson::dump(value))); }

int normalizedWindow(int window)
{
    return std::clamp(window, AgentSettings::kMinContextWindowTokens, AgentSettings::kMaxContextWindowTokens);
}

// Index where the recent part begins: the newest user message, so that the current turn stays
// whole. With no user message the last four messages stay, so 10 messages give 6, while 4 or fewer
// give 0, which leaves prepare an empty head and nothing to compact.
qsizetype tailStart(const QList<AgentModelMessage> &history)
{
    for (qsizetype i = history.size() - 1; i >= 0; --i)
        if (history[i].role == u"user")
            return i;
    return history.size() > kRecentWithoutUserMessage ? history.size() - kRecentWithoutUserMessage : 0;
}

bool isSummaryMessage(const AgentModelMessage &message)
{
    return message.role == u"system" && isAgentContextSummary(message.content);
}

// System messages qualify only as earlier summaries, which are thereby folded into the new one;
// prepare keeps the head's other system messages word for word. A message without text still
// qualifies through its tool calls, attachments or provider items.
bool isCompactable(const AgentModelMessage &message)
{
    if (message.role == u"system")
        return isAgentContextSummary(message.content);
    return !message.content.trimmed().isEmpty() || !message.toolCalls.isEmpty() || !message.attachments.isEmpty()
        || !message.sanitizedProviderContext().isEmpty();
}

// Up to three of the newest distinct image references of the head, oldest first.
QList<Json> persistentProviderContext(const QList<AgentModelMessage> &head)
{
    // Both levels are walked backwards so that the limit falls on the older items; the reversal at
    // the end restores conversation order.
    QList<Json> newestFirst;
    for (auto message = head.crbegin(); message != head.crend(); ++message)
        for (auto item = message->providerContext.crbegin(); item != message->providerContext.crend(); ++item)
            newestFirst.append(*item);
    QList<Json> kept = sanitizeAgentProviderContextList(newestFirst, kPersistentProviderItems);
    std::reverse(kept.begin(), kept.end());
    return kept;
}

} // namespace

int AgentContextManager::textTokens(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // ASCII is rounded up to whole tokens: "hello" gives (5 + 3) / 4 = 2, and "你好ab" gives 1 for
    // the two letters plus 2 for the rest, 3 in all.
    qint64 ascii = 0;
    for (const QChar c : text)
        ascii += c.unicode() <= 127 ? 1 : 0;
    const qint64 other = AgentText::codePointCount(text) - ascii;
    return int(std::max<qint64>((ascii + 3) / 4 + other, 1));
}

int AgentContextManager::toolTokens(const AgentToolDefinition &tool)
{
    Json json = Json::object();
    json["name"] = AgentJson::toStd(tool.name);
    json["description"] = AgentJson::toStd(tool.description);
    json["parameters"] = tool.parameters;
    return jsonTokens(json);
}

int AgentContextManager::messageTokens(const AgentModelMessage &message)
{
    // Absent optional fields become empty text, which costs 0.
    int tokens = textTokens(message.role) + textTokens(message.content) + textTokens(message.toolCallId.value_or(QString()))
               + textTokens(message.name.value_or(QString()));
    for (const AgentToolCall &call : message.toolCalls)
        tokens += textTokens(call.id) + textTokens(call.name) + jsonTokens(call.arguments);
    for (const AgentAttachment &attachment : message.attachments) {
        Json description = Json::object();
        description["name"] = AgentJson::toStd(attachment.name);
        description["mimeType"] = AgentJson::toStd(attachment.mimeType);
        description["size"] = attachment.size;
        tokens += jsonTokens(description);
        // Text attachments cost their full text. Others are charged by size with a floor of 1024
        // tokens, which holds up to 2 MiB; 4 MiB gives 2048.
        if (attachment.kind == AgentAttachmentKind::text)
            tokens += textTokens(attachment.text);
        else
            tokens += int(std::max<qint64>(attachment.size / 2048, 1024));
    }
    const QList<Json> context = message.sanitizedProviderContext();
    if (!context.isEmpty())
        tokens += jsonTokens(Json(std::vector<Json>(context.begin(), context.end())));
    return tokens;
}

AgentContextUsage AgentContextManager::estimate(const QList<AgentModelMessage> &history, int windowTokens,
                                                const QList<AgentToolDefinition> &tools)
{
    AgentContextUsage usage;
    const int window = normalizedWindow(windowTokens);
    // Summed in 64 bits and capped when stored, so a very large total does not wrap around in the
    // int field.
    qint64 used = 0;
    for (const AgentModelMessage &message : history)
        used += messageTokens(message);
    for (const AgentToolDefinition &tool : tools)
        used += toolTokens(tool);
    // The reserves and the margin scale with the window inside fixed bounds. A window of 128000
    // reserves 20000 and 13000, which leaves an input limit of 95000 and a warning from 95000 -
    // 12800 = 82200. A window of 8000 gives 5000 and 4000.
    const int firstReserve = std::clamp(window / 4, 1024, 20000);
    const int secondReserve = std::clamp(window / 8, 512, 13000);
    const int inputLimit = std::max(window - firstReserve - secondReserve, 1024);
    const int warningMargin = std::clamp(window / 10, 1000, 20000);
    const int warningThreshold = std::max(inputLimit - warningMargin, 1);

    usage.usedTokens = int(std::min<qint64>(used, std::numeric_limits<int>::max()));
    usage.windowTokens = window;
    usage.inputLimitTokens = inputLimit;
    if (usage.usedTokens >= inputLimit)
        usage.status = AgentContextStatus::full;
    else
        usage.status = usage.usedTokens < warningThreshold ? AgentContextStatus::ready : AgentContextStatus::warning;
    return usage;
}

// Arguments are taken by value because the coroutine can suspend in the summariser, and references
// to the caller's objects might dangle when it resumes. Compaction is a single pass: with a long
// recent part the returned usage can still be full although compacted is true.
QCoro::Task<AgentContextPreparation> AgentContextManager::prepare(Summariser summariser,
                                                                  QList<AgentModelMessage> history, int windowTokens,
                                                                  QList<AgentToolDefinition> tools)
{
    const AgentContextUsage usage = estimate(history, windowTokens, tools);
    if (usage.usedTokens < usage.inputLimitTokens)
        co_return AgentContextPreparation{history, usage, false};

    const qsizetype start = tailStart(history);
    const QList<AgentModelMessage> head = history.mid(0, start);
    const QList<AgentModelMessage> recent = history.mid(start);
    QList<AgentModelMessage> selected;
    for (const AgentModelMessage &message : head)
        if (isCompactable(message))
            selected.append(message);
    // With nothing to summarise the history goes back as it was, even when its status is full.
    if (selected.isEmpty())
        co_return AgentContextPreparation{history, usage, false};

    auto summarising = summariser(selected);
    const QString reply = co_await summarising;
    // The check below sees the text after tag handling, so a reply holding nothing but an analysis
    // block fails too.
    const QString summary = formatAgentContextSummary(reply);
    if (summary.isEmpty())
        throw AgentFormatException(QStringLiteral("模型没有返回可用的上下文摘要。"));

    QList<AgentModelMessage> compacted;
    // The head's own instructions stay; those of the recent part stay where they are.
    for (const AgentModelMessage &message : head)
        if (message.role == u"system" && !isSummaryMessage(message))
            compacted.append(message);
    AgentModelMessage summaryMessage;
    summaryMessage.role = QStringLiteral("system");
    summaryMessage.content = agentContextSummaryContent(summary);
    compacted.append(summaryMessage);
    // Taken from the whole head, earlier carrier messages included, so references survive repeated
    // compactions as long as they are among the newest.
    const QList<Json> providerContext = persistentProviderContext(head);
    if (!providerContext.isEmpty()) {
        AgentModelMessage carrier;
        carrier.role = QStringLiteral("assistant");
        carrier.providerContext = providerContext;
        compacted.append(carrier);
    }
    compacted.append(recent);
    const AgentContextUsage compactedUsage = estimate(compacted, windowTokens, tools);
    co_return AgentContextPreparation{compacted, compactedUsage, true};
}
