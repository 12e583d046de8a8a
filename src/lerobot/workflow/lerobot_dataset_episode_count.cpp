/*
 * Searches the printed text with a fixed list of patterns, from the most specific wording to the
 * loosest, and returns the first number that parses.
 */
#include "lerobot/workflow/lerobot_dataset_episode_count.h"

#include "lerobot/profile/lerobot_json_values.h"

#include <QRegularExpression>

std::optional<qint64> parseLeRobotDatasetEpisodeCount(const QString &output)
{
    // Tried in this order whatever their place in the text: a "Total episodes" line
    // outranks an earlier "Episodes" line.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"(\bTotal episodes?\s*:\s*['"]?([0-9]+))"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\bNumber of selected episodes\s*:\s*['"]?([0-9]+))"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\bEpisodes\s*:\s*([0-9]+))"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(['"]total_episodes['"]\s*:\s*([0-9]+))")),
    };
    // For "Episodes: 3" followed by "Total episodes: 12" the first pattern finds 12, and the
    // looser one is never tried.
    for (const QRegularExpression &pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(output);
        if (!match.hasMatch())
            continue;
        // Digits that do not parse as a whole number fall through to the next pattern instead of
        // ending the search.
        if (const auto count = LeRobotJsonValues::parseWholeNumber(match.captured(1)))
            return count;
    }
    return std::nullopt;
}
