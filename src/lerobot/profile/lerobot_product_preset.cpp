/*
 * Builds the one arm-kit preset on the first call and returns the same object afterwards; its
 * values are positional, in the struct's field order.
 */
#include "lerobot/profile/lerobot_product_preset.h"

const LeRobotProductPreset &LeRobotProductPreset::soArm101()
{
    static const LeRobotProductPreset preset{
        QStringLiteral("soarm101"),          QStringLiteral("so101_follower"),    QStringLiteral("so101_leader"),
        QStringLiteral("qj47kd"),            QStringLiteral("so_follower"),       QStringLiteral("so_leader"),
        QStringLiteral("soarm101_follower"), QStringLiteral("soarm101_leader"),
    };
    return preset;
}
