/*
 * Finds the runtime folder and the Python interpreter in it. defaults picks the root from the
 * configured variable, the shipped folders or the user's installation, and leaves the layout
 * inside it to fromRuntimeRoot. That function always returns paths, even for a root that does not
 * exist, so a caller that needs a working runtime must check the interpreter itself, as defaults
 * does for shipped ones.
 */
#include "lerobot/paths/lerobot_runtime_paths.h"

#include "common/file_system_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

QString joined(const QString &folder, const QString &name) { return folder + u'/' + name; }

bool isFile(const QString &path) { return QFileInfo(path).isFile(); }

// Whether a folder exists; anything but "not there" is an error the caller reports.
bool folderExists(const QString &path)
{
    // stat is called directly because QFileInfo would report a folder that cannot be examined
    // simply as missing. It follows symbolic links, and something other than a folder gives false.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // ENOTDIR means that a parent in the path is a file, so the folder cannot exist either. Other
    // errors, such as a denied permission, throw and end the search in defaults.
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    throw FileSystemException(QStringLiteral("无法检查文件夹 ") + path + QStringLiteral("：") + reason, path, reason);
}

std::optional<QString> portableInterpreter(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    // The order is the preference: python3 wins even when python3.12 lies beside it.
    for (const char *name : {"python3", "python3.12", "python"}) {
        const QString candidate = joined(folder, QString::fromLatin1(name));
        if (isFile(candidate))
            return candidate;
    }
    // Reached only when none of the fixed names exists, for instance in a folder that holds just
    // python3.11.
    QStringList versioned;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.fileName().startsWith(QStringLiteral("python3.")))
            versioned << joined(folder, entry.fileName());
    if (versioned.isEmpty())
        return std::nullopt;
    // Plain string order, so python3.9 comes after python3.11.
    return *std::max_element(versioned.begin(), versioned.end());
}

} // namespace

LeRobotRuntimePaths::LeRobotRuntimePaths(QString root, QString binDirectory, QString pythonExecutable,
                                         bool portablePython)
    : root_(std::move(root)), binDirectory_(std::move(binDirectory)), pythonExecutable_(std::move(pythonExecutable)),
      portablePython_(portablePython)
{
}

LeRobotRuntimePaths LeRobotRuntimePaths::fromRuntimeRoot(const QString &root)
{
    const QString bin = joined(root, QStringLiteral("bin"));
    const QString portableFolder = joined(joined(root, QStringLiteral("python")), QStringLiteral("bin"));
    if (const auto portable = portableInterpreter(portableFolder))
        return {root, bin, *portable, true};
    // The only case marked as not portable: an interpreter directly in bin, as in a virtual
    // environment.
    const QString plain = joined(bin, QStringLiteral("python"));
    if (isFile(plain))
        return {root, bin, plain, false};
    // Nothing was found, so this names the place where the interpreter is expected. The path may
    // not exist.
    return {root, bin, joined(portableFolder, QStringLiteral("python3")), true};
}

LeRobotRuntimePaths LeRobotRuntimePaths::defaults(const LeRobotHostContext &host)
{
    // A configured root is taken without looking for an interpreter, and the shipped folders are
    // not tried after it.
    if (const auto configured = host.nonBlankVariable(QStringLiteral("ORVEXDECK_LEROBOT_RUNTIME")))
        return fromRuntimeRoot(*configured);

    // For /opt/app/bin/tool, exeDir is /opt/app/bin, contents is /opt/app and resources is
    // /opt/app/Resources. The same steps lead from Contents/MacOS to Contents/Resources in a macOS
    // bundle.
    const QString exeDir = QFileInfo(host.executablePath).absolutePath();
    const QString contents = QFileInfo(exeDir).absolutePath(); // the bundle's "Contents" on macOS
    const QString resources = joined(contents, QStringLiteral("Resources"));
    const QString shipped[] = {
        joined(resources, QStringLiteral("orvexdeck-runtime")),
        joined(resources, QStringLiteral("lerobot-runtime")),
        joined(exeDir, QStringLiteral("orvexdeck-runtime")),
        joined(exeDir, QStringLiteral("lerobot-runtime")),
    };
    for (const QString &candidate : shipped) {
        if (!folderExists(candidate))
            continue;
        // A folder without an interpreter is passed over, so an incomplete runtime does not hide a
        // usable one later in the list.
        const LeRobotRuntimePaths runtime = fromRuntimeRoot(candidate);
        if (isFile(runtime.pythonExecutable()))
            return runtime;
    }

    const QString installed = host.orvexHomeBase() + QStringLiteral("/.orvexdeck/lerobot/runtime");
    return fromRuntimeRoot(installed);
}

QString LeRobotRuntimePaths::script(const QString &name) const
{
    // Without a bin folder, as in a default-constructed object, the bare name leaves the lookup to
    // PATH.
    return binDirectory_.isEmpty() ? name : joined(binDirectory_, name);
}
