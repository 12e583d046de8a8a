/*
 * Supplies the stored names, command values and labels of the training devices to the shared enum
 * templates.
 */
#include "lerobot/profile/lerobot_device_target.h"

const LeRobotEnumTable<LeRobotDeviceTarget, 4> &leRobotEnumTableOf(LeRobotDeviceTarget)
{
    // The first row is also what lookups fall back to for a value without a row.
    static constexpr LeRobotEnumTable<LeRobotDeviceTarget, 4> table{{
        {LeRobotDeviceTarget::automatic, "auto", "auto", "自动选择"},
        {LeRobotDeviceTarget::cuda, "cuda", "cuda", "CUDA"},
        {LeRobotDeviceTarget::mps, "mps", "mps", "Apple MPS"},
        {LeRobotDeviceTarget::cpu, "cpu", "cpu", "CPU"},
    }};
    return table;
}
