/*
 * Checks whether a folder holds a usable policy and, if not, returns a message for the first
 * problem found. The steps go from the folder to its two files, then to the config's JSON and the
 * weights' size. The weights are never parsed, so ready does not mean that they load.
 */
#include "lerobot/workflow/lerobot_policy_artifacts.h"

#include "lerobot/workflow/lerobot_json_file.h"
#include "lerobot/paths/lerobot_workspace_paths.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace {

LeRobotPolicyArtifactReport notReady(const QString &message) { return {false, message}; }

} // namespace

LeRobotPolicyArtifactReport inspectLeRobotPolicyArtifacts(const QString &directory)
{
    const QString pickAgain = QStringLiteral("请重新训练，或选择完整的 pretrained_model 文件夹。");
    if (!leRobotFolderExists(directory))
        return notReady(QStringLiteral("已保存的训练结果不存在。") + pickAgain);

    const QString config = joinLeRobotNativePath(directory, {QStringLiteral("config.json")});
    const QString weights = joinLeRobotNativePath(directory, {QStringLiteral("model.safetensors")});
    // Both names are collected before returning, so one message can list everything missing.
    QStringList missing;
    if (!leRobotFileExists(config))
        missing << QStringLiteral("config.json");
    if (!leRobotFileExists(weights))
        missing << QStringLiteral("model.safetensors");
    if (!missing.isEmpty())
        return notReady(QStringLiteral("训练结果不完整，缺少 ") + missing.join(QStringLiteral("、")) + u'。' + pickAgain);

    // Unparsable JSON and valid JSON that is not an object, such as a list, get different
    // messages.
    const auto decoded = readLeRobotJsonFile(config);
    if (!decoded)
        return notReady(QStringLiteral("训练结果中的 config.json 已损坏。请重新训练或选择其它结果。"));
    if (!decoded->is_object())
        return notReady(QStringLiteral("训练结果中的 config.json 不是有效的策略配置。请重新训练或选择其它结果。"));

    // stat reports failure separately from the size, so unreadable file details are not mistaken
    // for an empty file.
    struct stat info {};
    if (::stat(QFile::encodeName(weights).constData(), &info) != 0)
        return notReady(QStringLiteral("无法读取训练结果权重。请检查文件权限，或重新训练。"));
    if (info.st_size == 0)
        return notReady(QStringLiteral("训练结果中的 model.safetensors 为空。请重新训练或选择其它结果。"));
    return {true, std::nullopt};
}
