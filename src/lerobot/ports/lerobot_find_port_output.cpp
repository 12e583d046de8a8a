/*
 * Searches the text for one sentence and returns the port it names.
 */
#include "lerobot/ports/lerobot_find_port_output.h"

#include <QRegularExpression>

std::optional<QString> parseLeRobotFindPortOutput(const QString &output)
{
    static const QRegularExpression quoted(QStringLiteral("The port of this MotorsBus is ['`]([^'`]+)['`]"));
    static const QRegularExpression bare(QStringLiteral(R"(The port of this MotorsBus is\s+([^\s]+))"));
    // The quoted form goes first, because the bare pattern would also match it and keep the quotes
    // in the name.
    for (const QRegularExpression *pattern : {&quoted, &bare}) {
        const QRegularExpressionMatch match = pattern->match(output);
        if (match.hasMatch())
            return match.captured(1).trimmed();
    }
    return std::nullopt;
}
