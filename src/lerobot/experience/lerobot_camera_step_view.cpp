/*
 * Computes the camera step from the profile and the last scan, without keeping state of its own. A
 * camera's role is not stored as such: it is read from the name of the profile entry whose path
 * equals the camera's id, and assigning a role rewrites those entries. leRobotCameraStepCameras()
 * merges both sources into the list that the view numbers and that supplies the sizes for new
 * entries. Ids from the profile are trimmed before each comparison.
 */
#include "lerobot/experience/lerobot_camera_step_view.h"

#include <QSet>

namespace {

// These names are the stored form of the two roles: leRobotCameraRoleOf() reads them and
// assignLeRobotCameraRole() writes them, so both must use the same text.
const QString kFront = QStringLiteral("front");
const QString kWrist = QStringLiteral("wrist");

// The strings are those LeRobotCameraStepState::assignRole() accepts, so a role read from the view
// can be passed back unchanged.
QString roleName(LeRobotCameraRole role)
{
    switch (role) {
    case LeRobotCameraRole::environment:
        return QStringLiteral("environment");
    case LeRobotCameraRole::follower:
        return QStringLiteral("follower");
    case LeRobotCameraRole::unused:
        break;
    }
    return QStringLiteral("unused");
}

QVariantMap statusBlock(const QString &title, const QString &text, const QString &tone)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("text"), text}, {QStringLiteral("tone"), tone}};
}

} // namespace

QString leRobotCameraRoleLabel(LeRobotCameraRole role)
{
    switch (role) {
    case LeRobotCameraRole::environment:
        return QStringLiteral("环境相机");
    case LeRobotCameraRole::follower:
        return QStringLiteral("从臂相机");
    case LeRobotCameraRole::unused:
        break;
    }
    return QStringLiteral("不使用");
}

// Scan order comes first, profile order after it. Discovered ids 0, 2, 0 and configured paths " 2
// " and "4" give 0, 2, 4: the repeated 0 and the trimmed 2 are already listed.
QList<LeRobotDiscoveredCamera> leRobotCameraStepCameras(const LeRobotProfile &profile,
                                                        const QList<LeRobotDiscoveredCamera> &discovered)
{
    QList<LeRobotDiscoveredCamera> cameras;
    QSet<QString> listed;
    for (const LeRobotDiscoveredCamera &camera : discovered) {
        if (listed.contains(camera.id))
            continue;
        listed.insert(camera.id);
        cameras.append(camera);
    }
    for (const LeRobotCameraConfig &config : profile.cameras()) {
        const QString id = config.indexOrPath.trimmed();
        if (id.isEmpty() || listed.contains(id))
            continue;
        listed.insert(id);
        // The scan has no entry for this camera, so type, size and frame rate come from what the
        // profile saved.
        cameras.append({id, config.type, config.width, config.height, config.fps});
    }
    return cameras;
}

// The id is compared as given, so it must already be trimmed. An entry under another name does not
// end the search; a later entry for the same camera can still give it a role.
LeRobotCameraRole leRobotCameraRoleOf(const LeRobotProfile &profile, const QString &id)
{
    for (const LeRobotCameraConfig &config : profile.cameras()) {
        if (config.indexOrPath.trimmed() != id)
            continue;
        if (config.name == kFront)
            return LeRobotCameraRole::environment;
        if (config.name == kWrist)
            return LeRobotCameraRole::follower;
    }
    return LeRobotCameraRole::unused;
}

LeRobotProfile assignLeRobotCameraRole(const LeRobotProfile &profile, const QList<LeRobotDiscoveredCamera> &cameras,
                                       const QString &id, LeRobotCameraRole role)
{
    // The assignment is reduced to two ids, one for each role; entries under other names are not
    // carried into the new profile.
    QString front;
    QString wrist;
    for (const LeRobotCameraConfig &config : profile.cameras()) {
        if (config.name == kFront)
            front = config.indexOrPath.trimmed();
        else if (config.name == kWrist)
            wrist = config.indexOrPath.trimmed();
    }
    // The camera first gives up the role it has, which keeps it from holding both. With front 0
    // and wrist 2, making 2 the environment camera clears wrist and sets front to 2; camera 0 then
    // has no entry and stays listed only if the scan found it.
    if (front == id)
        front.clear();
    if (wrist == id)
        wrist.clear();
    // For the unused role neither branch runs, so the clearing above is the whole change.
    if (role == LeRobotCameraRole::environment)
        front = id;
    else if (role == LeRobotCameraRole::follower)
        wrist = id;

    const auto entry = [&](const QString &name, const QString &cameraId) {
        LeRobotCameraConfig config;
        config.name = name;
        config.type = QStringLiteral("opencv");
        config.indexOrPath = cameraId;
        // If no listed camera has this id, size and frame rate keep the defaults of
        // LeRobotCameraConfig.
        for (const LeRobotDiscoveredCamera &camera : cameras) {
            if (camera.id == cameraId) {
                config.width = camera.width;
                config.height = camera.height;
                config.fps = camera.fps;
                break;
            }
        }
        return config;
    };
    QList<LeRobotCameraConfig> next;
    // An empty id means the role is free and gets no entry, so the list holds zero, one or two
    // cameras.
    if (!front.isEmpty())
        next.append(entry(kFront, front));
    if (!wrist.isEmpty())
        next.append(entry(kWrist, wrist));
    return profile.copyWith({.cameras = next, .camerasConfigured = false});
}

QVariantMap leRobotCameraStepView(const LeRobotCameraStepInputs &in)
{
    const LeRobotProfile &profile = in.profile;
    const QList<LeRobotDiscoveredCamera> cameras = leRobotCameraStepCameras(profile, in.discovered);
    QVariantList shown;
    for (qsizetype i = 0; i < cameras.size(); ++i) {
        const LeRobotCameraRole role = leRobotCameraRoleOf(profile, cameras[i].id);
        // The title counts from 1 by position and can change after a scan. previewKey depends on
        // the id alone, so changing a role leaves it the same.
        shown.append(QVariantMap{{QStringLiteral("title"), QStringLiteral("摄像头 %1").arg(i + 1)},
                                 {QStringLiteral("id"), cameras[i].id},
                                 {QStringLiteral("role"), roleName(role)},
                                 {QStringLiteral("roleLabel"), leRobotCameraRoleLabel(role)},
                                 {QStringLiteral("previewKey"), QStringLiteral("preview-") + cameras[i].id}});
    }
    const bool environment = profile.hasEnvironmentCamera();
    const bool confirmed = profile.hasConfiguredCameras();
    QVariantMap status;
    // The order of the branches matters: a confirmed assignment is reported before a missing
    // environment camera is looked for, and the last branch is left with an environment camera
    // that still awaits confirmation.
    if (confirmed && profile.hasFollowerCamera())
        status = statusBlock(QStringLiteral("环境相机已确认"),
                             QStringLiteral("环境相机和从臂相机均已配置，后续遥操作、采集和策略运行会自动复用。"),
                             QStringLiteral("success"));
    else if (confirmed)
        status = statusBlock(QStringLiteral("环境相机已确认"),
                             QStringLiteral("环境相机已配置。使用单相机可以完成全流程；之后增加从臂相机时请返回此处重新探测。"),
                             QStringLiteral("success"));
    else if (!environment)
        status = statusBlock(QStringLiteral("请选择一台环境相机"),
                             QStringLiteral("逐路查看实时预览，将能看到完整工作区的摄像头设为“环境相机”。"
                                            "只选择“从臂相机”不能继续采集和训练。"),
                             QStringLiteral("warning"));
    else
        status = statusBlock(QStringLiteral("请确认画面和用途"),
                             QStringLiteral("查看实时预览，确认环境相机能完整看到从臂、目标物体和放置区域；"
                                            "安装在末端的第二台相机可选为“从臂相机”。"),
                             QStringLiteral("warning"));
    // Confirming is offered under the same conditions that LeRobotCameraStepState::confirm()
    // tests, so an enabled button is not refused there unless the state changed in between. A busy
    // task turns off both buttons but leaves the status text alone.
    return {{QStringLiteral("cameras"), shown},
            {QStringLiteral("status"), status},
            {QStringLiteral("confirmLabel"), confirmed ? QStringLiteral("分配已确认") : QStringLiteral("确认相机分配")},
            {QStringLiteral("confirmEnabled"), !in.busy && environment && !confirmed},
            {QStringLiteral("scanEnabled"), !in.busy},
            {QStringLiteral("previewInterpreter"), in.previewInterpreter.value_or(QString())}};
}
