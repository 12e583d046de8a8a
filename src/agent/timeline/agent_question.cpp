/*
 * Reads the model's loosely shaped question data into checked records and turns the user's answers
 * into text for the model. A question stands on its text and at least two usable options and is
 * rejected without them, while a missing header or id is filled in from its position. A bad option
 * is skipped on its own, without losing the question as long as two remain.
 */
#include "agent/timeline/agent_question.h"

#include "agent/records/agent_json.h"
#include "agent/records/agent_text.h"

using Json = nlohmann::ordered_json;

namespace {
// The text form of the first key when present, else of the second, trimmed.
QString firstPresentTrimmed(const Json &object, const char *key, const char *fallbackKey)
{
    // Presence decides, not content: {"label":"","title":"A"} gives an empty label, and the option
    // is then rejected.
    return (AgentJson::member(object, key) ? AgentJson::text(object, key) : AgentJson::text(object, fallbackKey)).trimmed();
}
} // namespace

std::optional<AgentQuestionOption> AgentQuestionOption::fromJson(const Json &value)
{
    AgentQuestionOption option;
    if (value.is_string()) {
        option.label = AgentJson::fromStd(value.get_ref<const std::string &>()).trimmed();
    } else if (value.is_object()) {
        option.label = firstPresentTrimmed(value, "label", "title");
        option.description = firstPresentTrimmed(value, "description", "detail");
    } else {
        return std::nullopt;
    }
    if (option.label.isEmpty())
        return std::nullopt;
    return option;
}

std::optional<AgentQuestion> AgentQuestion::fromJson(const Json &value, int position)
{
    if (!value.is_object())
        return std::nullopt;
    AgentQuestion question;
    question.question = firstPresentTrimmed(value, "question", "title");
    if (question.question.isEmpty())
        return std::nullopt;
    const Json *options = AgentJson::member(value, "options");
    if (!options || !options->is_array())
        return std::nullopt;
    // The limit applies before parsing, so later entries do not replace rejected ones: of six
    // entries with the second and third bad, the first and fourth remain.
    const std::size_t count = std::min<std::size_t>(options->size(), kMaxOptions);
    for (std::size_t i = 0; i < count; ++i)
        if (auto option = AgentQuestionOption::fromJson((*options)[i]))
            question.options.append(std::move(*option));
    if (question.options.size() < 2)
        return std::nullopt;

    // position counts from 0 and the defaults from 1, so position 0 gives "question-1". A supplied
    // header is shortened, a supplied id is kept whole.
    const QString header = AgentJson::trimmedText(value, "header");
    question.header = header.isEmpty() ? QStringLiteral("问题 ") + QString::number(position + 1)
                                       : AgentText::firstCodePoints(header, kMaxHeaderLength);
    const QString id = AgentJson::trimmedText(value, "id");
    question.id = id.isEmpty() ? QStringLiteral("question-") + QString::number(position + 1) : id;
    question.multiSelect = AgentJson::isTrue(value, "multiSelect") || AgentJson::isTrue(value, "multi_select");
    return question;
}

QString AgentQuestionAnswer::toolOutput(const QList<AgentQuestionAnswer> &answers)
{
    QStringList blocks;
    for (const AgentQuestionAnswer &answer : answers)
        blocks.append(QStringLiteral("问题：") + answer.question + QStringLiteral("\n回答：") + answer.answer);
    // Blocks are separated by a blank line with none after the last; an empty list leaves just the
    // introduction.
    return QStringLiteral("用户已通过选项卡片作出选择：\n\n") + blocks.join(QStringLiteral("\n\n"));
}
