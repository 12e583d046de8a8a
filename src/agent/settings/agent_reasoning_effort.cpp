/*
 * Decides which reasoning levels a model accepts and which level to send for the user's choice.
 * The model name is first normalised, then matched by prefix to a list of levels, and a choice
 * outside that list is lowered to the nearest one in it. A constant table converts levels to and
 * from their stored names and labels.
 */
#include "agent/settings/agent_reasoning_effort.h"

#include "agent/records/agent_enum_names.h"

namespace {

constexpr std::array<AgentEnumName<AgentReasoningEffort>, 6> kReasoningEffortNames{{
    {AgentReasoningEffort::low, u"low", u"低"},
    {AgentReasoningEffort::medium, u"medium", u"中"},
    {AgentReasoningEffort::high, u"high", u"高"},
    {AgentReasoningEffort::xHigh, u"xhigh", u"超高"},
    {AgentReasoningEffort::max, u"max", u"最大"},
    {AgentReasoningEffort::ultra, u"ultra", u"极限"},
}};

// Must stay in ascending order: effectiveAgentReasoningEffort walks it by index from the chosen
// level downwards.
const QList<AgentReasoningEffort> kAllLevels{AgentReasoningEffort::low,   AgentReasoningEffort::medium,
                                             AgentReasoningEffort::high,  AgentReasoningEffort::xHigh,
                                             AgentReasoningEffort::max,   AgentReasoningEffort::ultra};
const QList<AgentReasoningEffort> kUpToXHigh{AgentReasoningEffort::low, AgentReasoningEffort::medium,
                                             AgentReasoningEffort::high, AgentReasoningEffort::xHigh};

// " VX_7.1_Flint " becomes "vx-7.1-flint", so case, outer blanks and underscores do not affect the
// matching.
QString normalizedModel(const QString &model) { return model.trimmed().toLower().replace(u'_', u'-'); }

// Lets "gpt-5.4-mini" and "gpt5.4mini" match the same prefix. It works on a copy, as remove
// changes the string in place.
QString withoutHyphens(const QString &normalized) { return QString(normalized).remove(u'-'); }

bool isGatewayAlias(const QString &normalized) { return withoutHyphens(normalized).startsWith(u"vx7.1"); }

} // namespace

QString agentReasoningEffortJsonName(AgentReasoningEffort effort)
{
    return QString::fromUtf16(agentEnumEntry(kReasoningEffortNames, effort).name);
}

QString agentReasoningEffortLabel(AgentReasoningEffort effort)
{
    return QString::fromUtf16(agentEnumEntry(kReasoningEffortNames, effort).label);
}

std::optional<AgentReasoningEffort> agentReasoningEffortFromText(const QString &text)
{
    // The JSON names are also the value names lower-cased.
    return agentEnumFromName(kReasoningEffortNames, text.trimmed().toLower());
}

QList<AgentReasoningEffort> supportedAgentReasoningEfforts(const QString &model)
{
    const QString name = normalizedModel(model);
    if (name.startsWith(u"claude-") || name.startsWith(u"anthropic/claude-"))
        return kAllLevels;
    const QString compact = withoutHyphens(name);
    // Must precede the general "gpt5.4" test, which is also a prefix of the mini's name and would
    // give it levels.
    if (compact.startsWith(u"gpt5.4mini"))
        return {};
    if (compact.startsWith(u"vx7.1"))
        return kAllLevels;
    if (compact.startsWith(u"gpt5.4") || compact.startsWith(u"gpt5.5"))
        return kUpToXHigh;
    return {};
}

std::optional<AgentReasoningEffort> effectiveAgentReasoningEffort(const QString &model, AgentReasoningEffort chosen)
{
    const QList<AgentReasoningEffort> supported = supportedAgentReasoningEfforts(model);
    if (supported.isEmpty())
        return std::nullopt;
    if (supported.contains(chosen)) {
        // The gateway aliases list ultra as a choice, but max is what gets sent for it.
        if (chosen == AgentReasoningEffort::ultra && isGatewayAlias(normalizedModel(model)))
            return AgentReasoningEffort::max;
        return chosen;
    }
    // Takes the highest supported level below the choice: ultra on a "gpt-5.5" model steps from
    // index 5 past max to xHigh at index 3.
    for (qsizetype level = kAllLevels.indexOf(chosen); level >= 0; --level)
        if (supported.contains(kAllLevels[level]))
            return kAllLevels[level];
    return supported.front();
}
