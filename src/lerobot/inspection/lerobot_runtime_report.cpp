/*
 * Answers questions about a report by scanning its checks in order.
 */
#include "lerobot/inspection/lerobot_runtime_report.h"

bool LeRobotRuntimeReport::ready() const
{
    for (const LeRobotRuntimeCheck &check : checks) {
        if (check.status == LeRobotRuntimeCheckStatus::missing)
            return false;
    }
    // Warnings pass, and an empty list counts as ready.
    return true;
}

bool LeRobotRuntimeReport::huggingFaceAuthenticated() const
{
    const LeRobotRuntimeCheck *auth = check(QStringLiteral("hf-auth"));
    return auth && auth->status == LeRobotRuntimeCheckStatus::ready;
}

// Returns the first match or null. The pointer leads into checks, so it must not outlive that list
// or a change to it.
const LeRobotRuntimeCheck *LeRobotRuntimeReport::check(const QString &id) const
{
    for (const LeRobotRuntimeCheck &candidate : checks) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}
