/*
 * Derives the workspace folders from one root and offers them as environment variables, so that
 * LeRobot and the Hugging Face libraries keep their data there. The folder methods only build path
 * text and create nothing on disk. environment takes its values from these methods, which keeps
 * variables and paths in step.
 */
#include "lerobot/paths/lerobot_workspace_paths.h"

#include <QDir>

QString joinLeRobotNativePath(const QString &first, std::initializer_list<QString> rest)
{
    const QChar separator = QDir::separator();
    QString joined = first;
    for (const QString &part : rest) {
        // No separator is added after an empty start, so "" and "a" give "a" and not the absolute
        // "/a". One already there is not doubled, and "/" is accepted on every platform.
        if (!joined.isEmpty() && !joined.endsWith(separator) && !joined.endsWith(u'/'))
            joined += separator;
        joined += part;
    }
    return joined;
}

LeRobotWorkspacePaths LeRobotWorkspacePaths::defaults(const LeRobotHostContext &host)
{
    return LeRobotWorkspacePaths(
        joinLeRobotNativePath(host.orvexHomeBase(), {QStringLiteral(".orvexdeck"), QStringLiteral("lerobot"),
                                                     QStringLiteral("workspace")}));
}

QString LeRobotWorkspacePaths::lerobotHome() const { return joinLeRobotNativePath(root_, {QStringLiteral("lerobot")}); }

QString LeRobotWorkspacePaths::calibrationDirectory() const
{
    return joinLeRobotNativePath(root_, {QStringLiteral("lerobot"), QStringLiteral("calibration")});
}

QString LeRobotWorkspacePaths::huggingFaceHome() const
{
    return joinLeRobotNativePath(root_, {QStringLiteral("huggingface")});
}

QString LeRobotWorkspacePaths::huggingFaceHubCache() const
{
    return joinLeRobotNativePath(root_, {QStringLiteral("huggingface"), QStringLiteral("hub")});
}

QString LeRobotWorkspacePaths::huggingFaceXetCache() const
{
    return joinLeRobotNativePath(root_, {QStringLiteral("huggingface"), QStringLiteral("xet")});
}

QString LeRobotWorkspacePaths::resolvePath(const QString &path) const
{
    const QString trimmed = path.trimmed();
    // An absolute path comes back trimmed but otherwise unchanged, and so does a relative one when
    // there is no root to resolve it against.
    if (trimmed.isEmpty() || root_.isEmpty() || !QDir::isRelativePath(trimmed))
        return trimmed;
    // cleanPath works on the text alone: root /w with "data//a/../b" gives /w/data/b, whether or
    // not the folders exist.
    return QDir::toNativeSeparators(QDir::cleanPath(root_ + u'/' + trimmed));
}

LeRobotEnvironment LeRobotWorkspacePaths::environment() const
{
    // With an empty root the methods would return relative paths such as "lerobot", which depend
    // on the task's current folder, so no variable is set at all.
    if (root_.isEmpty())
        return {};
    return {
        {QStringLiteral("HF_LEROBOT_HOME"), lerobotHome()},
        {QStringLiteral("HF_LEROBOT_CALIBRATION"), calibrationDirectory()},
        {QStringLiteral("HF_HOME"), huggingFaceHome()},
        {QStringLiteral("HF_HUB_CACHE"), huggingFaceHubCache()},
        {QStringLiteral("HF_XET_CACHE"), huggingFaceXetCache()},
        {QStringLiteral("HF_HUB_DISABLE_TELEMETRY"), QStringLiteral("1")},
    };
}
