/*
 * Supplies the policy enum's table to the shared templates; the parameter only selects the
 * overload.
 */
#include "lerobot/profile/lerobot_policy_type.h"

const LeRobotEnumTable<LeRobotPolicyType, 2> &leRobotEnumTableOf(LeRobotPolicyType)
{
    // The stored name and command value of smolVla differ in case, so they are not
    // interchangeable.
    static constexpr LeRobotEnumTable<LeRobotPolicyType, 2> table{{
        {LeRobotPolicyType::act, "act", "act", "ACT"},
        {LeRobotPolicyType::smolVla, "smolVla", "smolvla", "SmolVLA"},
    }};
    return table;
}
