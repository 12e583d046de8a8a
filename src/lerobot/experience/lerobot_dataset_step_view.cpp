/*
 * Builds the dataset part of the workflow settings as plain maps, from the profile and the login
 * flag alone. It reads neither the disk nor the task, so the status reflects what the profile has
 * stored, and the Hub entry is filled in just while uploading is on.
 */
#include "lerobot/experience/lerobot_dataset_step_view.h"

#include "lerobot/experience/lerobot_hub_status.h"

#include <QStringList>

namespace {

QVariantMap datasetStatus(const LeRobotProfile &profile)
{
    const bool ready = profile.datasetReady();
    // A ready dataset skips this exit even without a configuration; past this point, not ready
    // therefore means set but still to be verified.
    if (!ready && !profile.hasDatasetConfig())
        return {{QStringLiteral("title"), QStringLiteral("未设置数据集")},
                {QStringLiteral("text"), QStringLiteral("请先选择体验任务。未设置前不会启动采集、训练或运行。")},
                {QStringLiteral("tone"), QStringLiteral("warning")}};
    const QString root = profile.datasetRoot().trimmed();
    // With 50 planned and 12 recorded, a ready dataset shows 12 and an unverified one shows 50. A
    // ready one without a recorded count shows the plan as well.
    const qint64 episodes = ready && profile.recordedEpisodes() >= 1 ? profile.recordedEpisodes() : profile.numEpisodes();
    QStringList lines{profile.datasetRepoId(), root.isEmpty() ? QStringLiteral("应用数据目录") : root,
                      QString::number(episodes) + QStringLiteral(" 条示范，每条 ") + QString::number(profile.episodeTimeSeconds())
                          + QStringLiteral(" 秒，复位 ") + QString::number(profile.resetTimeSeconds()) + QStringLiteral(" 秒，")
                          + QString::number(profile.datasetFps()) + QStringLiteral(" fps。")};
    if (!ready)
        lines.append(QStringLiteral("采集完成后，请到“数据集”页面验证数据。"));
    return {{QStringLiteral("title"), ready ? QStringLiteral("数据集已验证") : QStringLiteral("数据集待验证")},
            {QStringLiteral("text"), lines.join(u'\n')},
            {QStringLiteral("tone"), ready ? QStringLiteral("success") : QStringLiteral("warning")}};
}

} // namespace

QVariantMap leRobotDatasetStepView(const LeRobotProfile &profile, bool hubAuthenticated)
{
    // The hub key is present in both cases; with the upload off it holds an empty map.
    return {{QStringLiteral("status"), datasetStatus(profile)},
            {QStringLiteral("fields"),
             QVariantMap{{QStringLiteral("datasetRepoId"), profile.datasetRepoId()},
                         {QStringLiteral("taskDescription"), profile.taskDescription()},
                         {QStringLiteral("pushToHub"), profile.pushToHub()},
                         {QStringLiteral("datasetPrivate"), profile.datasetPrivate()}}},
            {QStringLiteral("hub"), profile.pushToHub() ? leRobotHubAuthenticationStatus(hubAuthenticated,
                                                                                         profile.datasetRepoId(),
                                                                                         QStringLiteral("Hub 项目地址"))
                                                        : QVariantMap()}};
}
