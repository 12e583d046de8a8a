/*
 * Chooses the output folder of a fresh training run and finds the policy a run left in its
 * checkpoints. Choosing a folder probes one name after another with occupied() and returns the
 * first free one as text; nothing is created or reserved, so the name is free only at the moment
 * of the probe. Finding a policy tries the "last" checkpoint first and scans the checkpoint
 * folders only when that one is not ready. Both treat a file system that fails to answer as no
 * result.
 */
#include "lerobot/experience/lerobot_training_outputs.h"

#include "lerobot/workflow/lerobot_policy_artifacts.h"

#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

const QString kDefaultOutputDirectory = QStringLiteral("outputs/train/soarm101");

// Whether anything (file, folder or link, dangling links included) sits at path; none
// when the file system refused to answer.
std::optional<bool> occupied(const QString &path)
{
    std::error_code error;
    // A missing path may be reported through error as well, so the two codes let through below
    // mean "nothing there", the second when a parent in the path is a plain file.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path.toStdString(), error);
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
        return std::nullopt;
    return std::filesystem::exists(status);
}

} // namespace

std::optional<QString> leRobotNextTrainingOutputDirectory(const QString &configured,
                                                          const LeRobotWorkspacePaths &workspace,
                                                          const QDateTime &now)
{
    const QString trimmed = configured.trimmed();
    const QString base = trimmed.isEmpty() ? kDefaultOutputDirectory : trimmed;
    // The resolved path serves only the probe; what is returned stays as configured, trimmed.
    const std::optional<bool> baseTaken = occupied(workspace.resolvePath(base));
    if (!baseTaken)
        return std::nullopt;
    if (!*baseTaken)
        return base;

    // Trailing separators go first, or the name would be empty: "outputs/train/demo/" splits into
    // "outputs/train/" and "demo". Without a separator cut is -1 and the whole text becomes the
    // name.
    const QString withoutSeparators = leRobotTrimTrailingSeparators(base);
    const qsizetype cut = std::max(withoutSeparators.lastIndexOf(u'/'), withoutSeparators.lastIndexOf(u'\\'));
    const QString parent = cut < 0 ? QString() : withoutSeparators.left(cut + 1);
    const QString name = withoutSeparators.mid(cut + 1);
    const QString stamped = (parent == QLatin1String("./") || parent == QLatin1String(".\\") ? QString() : parent) + name
        + u'-' + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = stamped;
    // The suffix is added to stamped, not to the last candidate, so the second try ends in "-2"
    // and the third in "-3" rather than "-2-3".
    for (int counter = 2;; ++counter) {
        const std::optional<bool> taken = occupied(workspace.resolvePath(candidate));
        if (!taken)
            return std::nullopt;
        if (!*taken)
            return candidate;
        candidate = stamped + u'-' + QString::number(counter);
    }
}

QString leRobotTrainingCandidatePolicyFolder(const QString &directory)
{
    QStringList parts{leRobotTrimTrailingSeparators(directory), QStringLiteral("checkpoints"), QStringLiteral("last"),
                      QStringLiteral("pretrained_model")};
    // An empty directory gives "checkpoints/last/pretrained_model" instead of a path starting with
    // a slash.
    parts.removeAll(QString());
    return parts.join(u'/');
}

std::optional<QString> leRobotFindTrainedPolicyPath(const QString &directory)
{
    const QString candidate = leRobotTrainingCandidatePolicyFolder(directory);
    if (inspectLeRobotPolicyArtifacts(candidate).ready)
        return candidate;
    const std::filesystem::path checkpoints = std::filesystem::path(directory.toStdString()) / "checkpoints";
    std::error_code error;
    if (!std::filesystem::is_directory(checkpoints, error))
        return std::nullopt;
    std::filesystem::directory_iterator entries(checkpoints, error);
    if (error)
        return std::nullopt;
    QStringList found;
    try {
        for (const std::filesystem::directory_entry &entry : entries) {
            // An entry whose type cannot be read is skipped, while a failure to advance the
            // iterator throws and ends the search without a result.
            std::error_code entryError;
            if (entry.is_symlink(entryError) || !entry.is_directory(entryError) || entryError)
                continue;
            const QString folder = QString::fromStdString((entry.path() / "pretrained_model").string());
            if (inspectLeRobotPolicyArtifacts(folder).ready)
                found.append(folder);
        }
    } catch (const std::filesystem::filesystem_error &) {
        return std::nullopt;
    }
    if (found.isEmpty())
        return std::nullopt;
    // The paths differ only in the checkpoint folder, so comparing text picks the highest step as
    // long as names are zero-padded: "010000" beats "005000", but "9000" would beat "10000".
    return *std::max_element(found.begin(), found.end());
}

QString leRobotTrimTrailingSeparators(QString path)
{
    while (path.endsWith(u'/') || path.endsWith(u'\\'))
        path.chop(1);
    return path;
}
