/*
 * Supplies three short Python programs that check an arm's servos, upload a dataset and log in to
 * Hugging Face. Each text is built on first use and kept in a function-local static, so the
 * returned references stay valid. The check and the upload print their OK line only after the work
 * has succeeded.
 */
#include "lerobot/commands/lerobot_inline_programs.h"

// Connecting with handshake=False lets a bus with a silent servo reach the per-servo loop, which
// collects the missing names. The finally block closes the port after a failure too, and
// disable_torque=False leaves torque as it was.
const QString &leRobotArmCheckProgram()
{
    // Servos are read one by one so that a silent servo is named instead of failing the
    // whole group read.
    static const QString program = QStringLiteral(R"PY(import sys
role, port, motor_model = sys.argv[1], sys.argv[2], sys.argv[3]
if role == "leader":
    from lerobot.teleoperators.so_leader import SO101Leader, SO101LeaderConfig
    arm = SO101Leader(SO101LeaderConfig(port=port, motor_model=motor_model))
else:
    from lerobot.robots.so_follower import SO101Follower, SO101FollowerConfig
    arm = SO101Follower(SO101FollowerConfig(port=port, cameras={}, motor_model=motor_model))
bus = arm.bus
names = list(bus.motors)
if len(names) != 6:
    raise RuntimeError(f"Motor check failed: expected 6 configured motors, found {len(names)}")
try:
    bus.connect(handshake=False)
    answered = {}
    for name in names:
        try:
            answered[name] = bus.read("Present_Position", name, normalize=False)
        except Exception:
            pass
    missing = sorted(name for name in names if name not in answered)
    if missing:
        raise RuntimeError("Missing motor names: " + ", ".join(missing))
    if len(answered) != 6:
        raise RuntimeError(f"Motor check failed: expected 6 responding motors, found {len(answered)}")
    print(f"ORVEXDECK_ARM_CHECK_OK role={role} motors={len(answered)} model={motor_model} bus={type(bus).__name__}", flush=True)
finally:
    if bus.is_connected:
        bus.disconnect(disable_torque=False)
)PY");
    return program;
}

const QString &leRobotDatasetUploadProgram()
{
    // Only "true" gives a private upload; "1" or "yes" compares unequal and uploads publicly.
    static const QString program = QStringLiteral(R"PY(import sys
from lerobot.datasets.lerobot_dataset import LeRobotDataset
repo_id, root, private = sys.argv[1], sys.argv[2], sys.argv[3].lower() == "true"
dataset = LeRobotDataset(repo_id, root=root)
dataset.push_to_hub(tags=["so-arm101", "orvexdeck"], private=private, upload_large_folder=True)
print("ORVEXDECK_DATASET_UPLOAD_OK", flush=True)
)PY");
    return program;
}

const QString &leRobotHuggingFaceLoginProgram()
{
    // The token travels in the environment because command-line arguments show up in process
    // listings. An unset HF_TOKEN raises KeyError before login is called.
    static const QString program = QStringLiteral(
        "import os; from huggingface_hub import login; login(token=os.environ[\"HF_TOKEN\"], "
        "add_to_git_credential=False)");
    return program;
}
