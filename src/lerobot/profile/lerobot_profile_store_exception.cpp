/*
 * Supplies the fixed class name that profile store errors report.
 */
#include "lerobot/profile/lerobot_profile_store_exception.h"

QString LeRobotProfileStoreException::className() const { return QStringLiteral("LeRobotProfileStoreException"); }
