/*
 * Turns the saved profile and the live device facts into what the record page needs: what is still
 * missing, what is wrong with the settings or dataset folder, and whether recording may start. The
 * functions keep no state, so an answer is only as fresh as the conditions passed in.
 * leRobotCanRecord builds on leRobotRecordIssue, which looks at the settings before the
 * destination.
 */
#include "lerobot/experience/lerobot_record_readiness.h"

#include "lerobot/experience/lerobot_command_step_view.h"
#include "lerobot/experience/lerobot_hub_repository_rule.h"
#include "lerobot/workflow/lerobot_recording_validation.h"

#include <QStringList>

QString leRobotRecordReadinessMessage(const LeRobotRecordConditions &conditions)
{
    const LeRobotProfile &profile = conditions.profile;
    QStringList lines;
    if (!profile.devicePairingConfirmed())
        lines << QStringLiteral("需要先确认 SO-ARM101 主臂与从臂已经完成安装。");
    // The port checks form one chain, so at most one port line appears: with no ports bound, the
    // duplicate, identity and connection checks are skipped. The checks outside the chain each add
    // their own line.
    if (!profile.hasPorts())
        lines << QStringLiteral("需要先完成主臂与从臂串口绑定。");
    else if (profile.hasDuplicatePorts())
        lines << QStringLiteral("主臂和从臂不能使用同一个串口。");
    else if (conditions.portIdentityIssue)
        lines << QStringLiteral("当前端口上的 USB 设备与已保存绑定不一致，请重新识别主臂和从臂。");
    else if (!conditions.portsAvailable)
        lines << QStringLiteral("已保存的主臂或从臂串口当前未连接，请重新连接 USB 线。");
    if (!profile.hasConfiguredCameras())
        lines << QStringLiteral("需要先绑定至少一路能覆盖完整工作区的环境相机。");
    if (!profile.followerMotorsConfigured() || !profile.leaderMotorsConfigured())
        lines << QStringLiteral("需要先检查从臂和主臂的舵机连接。");
    if (!profile.followerCalibrated() || !profile.leaderCalibrated())
        lines << QStringLiteral("需要先完成从臂和主臂校准。");
    if (!profile.teleopVerified())
        lines << QStringLiteral("需要先完成遥操作验证，确认主从臂联动正常。");
    if (!profile.hasDatasetConfig())
        lines << QStringLiteral("需要选择体验任务并恢复本地项目。");
    if (profile.pushToHub() && !conditions.hubAuthenticated)
        lines << QStringLiteral("已开启上传，需要先登录 Hugging Face。");
    if (profile.pushToHub() && !isLeRobotRemoteHubRepositoryId(profile.datasetRepoId()))
        lines << QStringLiteral("上传时需要填写 owner/name 格式的 Hub 项目地址。");
    return lines.isEmpty() ? QStringLiteral("采集准备已完成。") : lines.join(u'\n');
}

std::optional<QString> leRobotRecordDestinationIssue(const LeRobotDatasetDirectoryInspection &destination)
{
    // Only an incomplete folder is an issue here. A ready one passes, and the record step resumes
    // it.
    if (destination.status == LeRobotDatasetDirectoryStatus::incomplete)
        return QStringLiteral("检测到上次中断留下的未完成数据。请创建新项目后继续；OrvexDeck 会保留原文件。");
    return std::nullopt;
}

std::optional<QString> leRobotRecordIssue(const LeRobotRecordConditions &conditions)
{
    if (std::optional<QString> parameters = validateLeRobotRecordingProfile(conditions.profile))
        return parameters;
    return leRobotRecordDestinationIssue(conditions.destination);
}

QString leRobotRecordRepairLabel(const LeRobotProfile &profile)
{
    // A value from the validator means the settings are bad. LeRobotRecordStep::repairIssue
    // branches on the same test, so label and action must change together.
    return validateLeRobotRecordingProfile(profile) ? QStringLiteral("恢复推荐参数") : QStringLiteral("创建新项目");
}

bool leRobotHubUploadReady(const LeRobotProfile &profile, bool hubAuthenticated)
{
    return hubAuthenticated && isLeRobotRemoteHubRepositoryId(profile.datasetRepoId());
}

bool leRobotCanRecord(const LeRobotRecordConditions &conditions, bool busy)
{
    const LeRobotProfile &profile = conditions.profile;
    // The Hub conditions count only with upload on, so a local-only project can record without a
    // login.
    return !busy && profile.canRecord() && !leRobotRecordIssue(conditions)
        && leRobotArmPortsReady(profile, conditions.portsAvailable) && !conditions.portIdentityIssue
        && (!profile.pushToHub() || leRobotHubUploadReady(profile, conditions.hubAuthenticated));
}
