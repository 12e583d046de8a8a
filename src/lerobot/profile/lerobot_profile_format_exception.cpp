/*
 * Names the error raised for a non-number and builds its message, with the offending key in place
 * of %1.
 */
#include "lerobot/profile/lerobot_profile_format_exception.h"

QString LeRobotProfileFormatException::className() const { return QStringLiteral("LeRobotProfileFormatException"); }

LeRobotProfileFormatException LeRobotProfileFormatException::notANumber(const QString &key)
{
    return LeRobotProfileFormatException(QStringLiteral("LeRobot 工作流配置中的 %1 不是数字。").arg(key));
}
