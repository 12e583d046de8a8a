/*
 * Ties an agent to one folder per product and workspace name, and turns the paths it uses into
 * real locations inside that folder. open checks both names, creates the folder and stores its
 * canonical path as the root. resolve follows symbolic links before comparing a path with that
 * root, so a link cannot lead a path outside unnoticed. Refusals and file-system failures are
 * reported as exceptions.
 */
#include "agent/board_tools/agent_embedded_workspace.h"

#include "agent/board_tools/agent_workspace_exception.h"
#include "common/app_paths.h"
#include "common/file_system_exception.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString &path) { return fs::path(path.toStdU16String()); }

// The generic form uses forward slashes on every platform, which the prefix comparison in isWithin
// depends on.
QString fromPath(const fs::path &path) { return QString::fromStdU16String(path.generic_u16string()); }

bool isWithin(const QString &path, const QString &root)
{
    if (path == root)
        return true;
    // The slash is part of the prefix so that a sibling does not match: with root /w/a, /w/ab/x is
    // rejected and /w/a/x accepted. A root that already ends in a slash gets no second one.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

} // namespace

// resolve compares canonical paths with root_, so the root passed in must be canonical too, as it
// is from open.
AgentEmbeddedWorkspace::AgentEmbeddedWorkspace(QString root, QString product)
    : root_(QDir::cleanPath(std::move(root))), product_(std::move(product))
{
}

QString AgentEmbeddedWorkspace::defaultRoot()
{
    QString home = OrvexPaths::homeDir();
    if (home.isEmpty())
        home = QDir::tempPath();
    return QDir(home).filePath(QStringLiteral(".orvexdeck/embedded/workspaces"));
}

bool AgentEmbeddedWorkspace::isSafeComponent(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // The pattern allows dots, so "." and ".." would match it and need their own test. An empty
    // name or one like "a/b" fails the pattern.
    return name != QLatin1String(".") && name != QLatin1String("..") && allowed.match(name).hasMatch();
}

QCoro::Task<AgentEmbeddedWorkspace> AgentEmbeddedWorkspace::open(QString product, QString name, QString base)
{
    if (!isSafeComponent(product))
        throw AgentWorkspaceException(QStringLiteral("产品编号“%1”不能用作文件夹名。").arg(product));
    if (!isSafeComponent(name))
        throw AgentWorkspaceException(QStringLiteral("工作区名称“%1”不能用作文件夹名。").arg(name));
    const QString folder = QDir(base).filePath(product + QLatin1Char('/') + name);
    std::error_code error;
    fs::create_directories(toPath(folder), error);
    if (error)
        throw FileSystemException(QStringLiteral("无法创建工作区文件夹 %1。").arg(folder), folder,
                                  QString::fromStdString(error.message()));
    // canonical needs an existing path, so it can only run after the folder has been created.
    const fs::path resolved = fs::canonical(toPath(folder), error);
    if (error)
        throw FileSystemException(QStringLiteral("无法解析工作区文件夹 %1。").arg(folder), folder,
                                  QString::fromStdString(error.message()));
    co_return AgentEmbeddedWorkspace(fromPath(resolved), product);
}

QString AgentEmbeddedWorkspace::display(const QString &path) const { return QDir(root_).relativeFilePath(path); }

QString AgentEmbeddedWorkspace::resolveDirectory(const QString &path) const
{
    return resolve(path.isEmpty() ? QStringLiteral(".") : path);
}

QString AgentEmbeddedWorkspace::resolveFile(const QString &path) const { return resolve(path); }

QString AgentEmbeddedWorkspace::resolve(const QString &path) const
{
    const auto refuse = [&path]() {
        return AgentWorkspaceException(QStringLiteral("路径超出工作区范围：") + path
                                       + QStringLiteral("。Agent 只能读写本产品的源码副本。"));
    };
    const bool absolute = QDir::isAbsolutePath(path);
    // cleanPath removes ".." textually, before any link is followed. An absolute path is accepted
    // as given but must pass the same root check at the end.
    QString current = QDir::cleanPath(absolute ? path : root_ + QLatin1Char('/') + path);

    // Walk up to the nearest thing that exists (a link counts, even a dangling one), so
    // a new file resolves through the real location of the folder it would go into.
    QStringList missing;
    std::error_code error;
    while (true) {
        const fs::path here = toPath(current);
        if (fs::exists(fs::symlink_status(here, error)))
            break;
        const QString parent = QDir::cleanPath(current + QStringLiteral("/.."));
        if (parent == current)
            break;
        // With only src present, "src/new/a.ino" collects new and a.ino here and stops at src.
        missing.prepend(fromPath(here.filename()));
        current = parent;
    }
    const fs::path here = toPath(current);
    if (fs::exists(fs::symlink_status(here, error))) {
        const fs::path real = fs::canonical(here, error);
        // A dangling link ends the walk above but has no canonical form, so it is refused here.
        if (error)
            throw refuse();
        current = fromPath(real);
    }
    if (!missing.isEmpty())
        current = QDir::cleanPath(current + QLatin1Char('/') + missing.join(QLatin1Char('/')));
    // Checked last, on the real location: if src is a link to /other, the path has become
    // /other/new/a.ino and is refused.
    if (!isWithin(current, root_))
        throw refuse();
    return current;
}

QCoro::Task<AgentEmbeddedWorkspace> openCloudMirror(QString product, QString sessionId, QString base)
{
    // Both kinds of slash become dashes, so the result is one folder name whatever the platform's
    // separator: session "a/b" gives "cloud-a-b". Other characters are left for open to check.
    QString name = QStringLiteral("cloud") + QDir::separator() + sessionId;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char('\\'), QLatin1Char('-'));
    co_return co_await AgentEmbeddedWorkspace::open(std::move(product), std::move(name), std::move(base));
}
