/*
 * Tests the trimmed text against one anchored pattern, so a second slash or empty part fails.
 */
#include "lerobot/workflow/lerobot_hub_repository_id.h"

#include <QRegularExpression>

bool isLeRobotHubRepositoryId(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*/[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return pattern.match(text.trimmed()).hasMatch();
}
