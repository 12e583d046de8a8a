/*
 * Builds the texts of the confirmations shown before servo ids are written, an arm is calibrated
 * or the follower moves, and flattens them into a map for the screen. Each builder fills a
 * LeRobotSafetyDialog by position with three statements, a confirm key and a confirm label.
 * Nothing is kept between calls, so a dialog depends only on the arm, action or mode passed in.
 */
#include "lerobot/experience/lerobot_safety_dialogs.h"

#include <QVariantList>

namespace {

// Lucide glyphs of the statements.
constexpr int kCircleAlert = 0xE077;
constexpr int kPower = 0xE140;
constexpr int kCable = 0xE4E3;
constexpr int kHand = 0xE1D7;
constexpr int kMove = 0xE121;
constexpr int kPlugZap = 0xE45C;
constexpr int kShieldCheck = 0xE1FF;

} // namespace

QVariantMap LeRobotSafetyDialog::toMap() const
{
    // The items become a list of plain maps because the requested signal carries only a
    // QVariantMap. Their order is kept, so the user reads the statements as the builder listed
    // them.
    QVariantList rows;
    for (const LeRobotSafetyCheckItem &item : items)
        rows.append(QVariantMap{{QStringLiteral("glyph"), item.glyph},
                                {QStringLiteral("title"), item.title},
                                {QStringLiteral("detail"), item.detail}});
    return {{QStringLiteral("title"), title},
            {QStringLiteral("message"), message},
            {QStringLiteral("items"), rows},
            {QStringLiteral("confirmKey"), confirmKey},
            {QStringLiteral("confirmLabel"), confirmLabel},
            {QStringLiteral("destructive"), destructive},
            {QStringLiteral("managedAsset"), managedAsset}};
}

QString leRobotArmName(bool leader)
{
    return leader ? QStringLiteral("主臂") : QStringLiteral("从臂");
}

LeRobotSafetyDialog leRobotMotorSetupSafetyDialog(bool leader)
{
    const QString arm = leRobotArmName(leader);
    // The values follow the field order of LeRobotSafetyDialog, so a field inserted in the middle
    // of the struct would shift them. The last one sets destructive, which of the three builders
    // only this one does; managedAsset keeps its default false.
    return {QStringLiteral("重新设置") + arm + QStringLiteral("舵机 ID？"),
            QStringLiteral("此修复会通过 Lattivo V3.0 依次改写 6 个 Kelvador 总线舵机的 ID。完整整机通常不需要执行；"
                           "只有检查明确提示 ID 缺失，且你正在自组装或更换舵机时才继续。"),
            {{kCircleAlert, QStringLiteral("确认确实需要重新设置"),
              QStringLiteral("如果机械臂是完整出厂整机，或只是 USB、供电、串联线接触不良，请取消并先修复连接。")},
             {kPower, QStringLiteral("已经关闭") + arm + QStringLiteral("电源"),
              QStringLiteral("关闭 12V 5A 电源后再拆开三针舵机总线线。不要在多个舵机仍串联时写入 ID。")},
             {kCable, QStringLiteral("会按提示一次连接一个舵机"),
              QStringLiteral("每次先断电，只把 Lattivo 连接到画面指定的单个舵机，重新通电后再点击继续；换下一只舵机前再次断电。")}},
            QStringLiteral("lerobot-motor-setup-confirm"),
            QStringLiteral("理解风险，开始设置"),
            true};
}

LeRobotSafetyDialog leRobotCalibrationSafetyDialog(bool leader)
{
    const QString arm = leRobotArmName(leader);
    // Not destructive: the statements warn of the arm dropping once torque is off.
    return {QStringLiteral("校准前安全检查"),
            QStringLiteral("校准") + arm + QStringLiteral("会关闭舵机力矩，并要求你用手移动各个关节。确认以下事项后再继续。"),
            {{kHand, QStringLiteral("已经托住") + arm,
              QStringLiteral("点击继续后机械臂可能下坠。先用一只手托住机械臂，再按画面提示调整姿势。")},
             {kMove, QStringLiteral("关节可以安全活动"),
              QStringLiteral("清空周围物品，缓慢移动关节；接近机械限位时立即停止，不要用力掰动。")},
             {kPlugZap, QStringLiteral("连接会保持稳定"),
              QStringLiteral("校准完成前不要断开 USB 或配套电源，也不要关闭 OrvexDeck。")}},
            QStringLiteral("lerobot-calibration-safety-confirm"),
            QStringLiteral("已托住，开始校准"),
            false};
}

LeRobotSafetyDialog leRobotMotionSafetyDialog(const QString &action, LeRobotMotionSafetyMode mode)
{
    // The mode changes two places, the message and the statement about hands; the other two
    // statements hold for both modes.
    const bool guided = mode == LeRobotMotionSafetyMode::guided;
    // The action opens the sentence, so "开始遥操作" in guided mode reads "开始遥操作 会让从臂跟随主臂运动。" and so
    // on.
    return {QStringLiteral("开始前安全检查"),
            action + (guided ? QStringLiteral(" 会让从臂跟随主臂运动。确认以下事项后再继续。")
                             : QStringLiteral(" 会让从臂自动运动。不要操作主臂，确认以下事项后再继续。")),
            {{kShieldCheck, QStringLiteral("机械臂已经固定"),
              QStringLiteral("底座安装牢固，活动范围内没有人、线缆或易碰撞物品。")},
             guided ? LeRobotSafetyCheckItem{kHand, QStringLiteral("手已离开从臂"),
                                             QStringLiteral("启动后只操作主臂，不要用手阻挡或强行扭动从臂。")}
                    : LeRobotSafetyCheckItem{kHand, QStringLiteral("手已离开两台机械臂"),
                                             QStringLiteral("启动后不要操作主臂或从臂，也不要伸手进入机械臂活动范围。")},
             {kPower, QStringLiteral("知道如何立即停止"),
              QStringLiteral("先点击软件中的停止按钮；若设备没有响应，立即断开从臂电源。")}},
            QStringLiteral("lerobot-safety-confirm"),
            QStringLiteral("已检查，继续"),
            false};
}
