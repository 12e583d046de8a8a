/*
 * Builds a task's environment in layers, where order decides who wins: listed variables of the
 * host, then the caller's own values, then a default for Python's buffering, and last the
 * executable's folder in PATH. Since LeRobotEnvironment::set replaces a value in place, each later
 * layer overrides an earlier one of exactly the same name.
 */
#include "lerobot/paths/lerobot_process_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// An allow list: a host variable not named here is left out, and a task gets it only through
// explicitEnvironment. Entries must be upper case, because names are upper-cased before the
// lookup.
const QSet<QString> &inheritedNames()
{
    static const QSet<QString> names{
        QStringLiteral("PATH"),         QStringLiteral("LANG"),         QStringLiteral("LANGUAGE"),
        QStringLiteral("LC_ALL"),       QStringLiteral("LC_CTYPE"),     QStringLiteral("LC_MESSAGES"),
        QStringLiteral("LC_MONETARY"),  QStringLiteral("LC_NUMERIC"),   QStringLiteral("LC_TIME"),
        QStringLiteral("TMPDIR"),       QStringLiteral("TMP"),          QStringLiteral("TEMP"),
        QStringLiteral("HTTP_PROXY"),   QStringLiteral("HTTPS_PROXY"),  QStringLiteral("ALL_PROXY"),
        QStringLiteral("NO_PROXY"),     QStringLiteral("SYSTEMROOT"),   QStringLiteral("WINDIR"),
        QStringLiteral("COMSPEC"),      QStringLiteral("PATHEXT"),      QStringLiteral("USERPROFILE"),
        QStringLiteral("APPDATA"),      QStringLiteral("LOCALAPPDATA"), QStringLiteral("PROGRAMDATA"),
        QStringLiteral("NUMBER_OF_PROCESSORS"),
    };
    return names;
}

// The folder of an executable given as a path, when it exists; none for a bare name.
std::optional<QString> executableFolder(const QString &executable, const QString &currentDirectory)
{
    const QString trimmed = executable.trimmed();
    if (trimmed.isEmpty() || (!trimmed.contains(u'/') && !trimmed.contains(u'\\')))
        return std::nullopt;
    // "./python" yields "." and ends at the next check, so the current folder is not put into PATH
    // this way.
    const QString folder = QFileInfo(trimmed).path();
    if (folder == QStringLiteral("."))
        return std::nullopt;
    // A relative folder is looked up from the host's current folder, yet returned as it was given.
    if (!QFileInfo(QDir(currentDirectory), folder).isDir())
        return std::nullopt;
    return folder;
}

} // namespace

LeRobotEnvironment buildLeRobotProcessEnvironment(const QString &executable,
                                                  const LeRobotEnvironment &explicitEnvironment,
                                                  const LeRobotHostContext &host)
{
    LeRobotEnvironment environment;
    // Only the comparison ignores case. A variable such as http_proxy passes the list and keeps
    // its own spelling in the result.
    for (const auto &[name, value] : host.environment.entries())
        if (inheritedNames().contains(name.trimmed().toUpper()))
            environment.set(name, value);
    for (const auto &[name, value] : explicitEnvironment.entries())
        environment.set(name, value);
    // Python buffers output in blocks when it goes to a pipe, which would delay progress lines and
    // prompts. Any value the caller gave stays, even an empty one.
    if (!environment.contains(QStringLiteral("PYTHONUNBUFFERED")))
        environment.set(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));

    // The runtime's tools call each other and its interpreter by name.
    const auto folder = executableFolder(executable, host.currentDirectory);
    if (!folder)
        return environment;
    const QString path = environment.value(QStringLiteral("PATH")).value_or(QString());
    const QStringList entries = path.split(u':');
    // Compares exact text, so "/opt/rt/bin/" does not count as "/opt/rt/bin". A folder already
    // listed keeps its position.
    const bool listed = std::any_of(entries.begin(), entries.end(), [&](const QString &entry) {
        return !entry.trimmed().isEmpty() && entry == *folder;
    });
    // A blank PATH is replaced outright: appending it would leave an empty entry after the colon,
    // which POSIX systems read as the current folder.
    if (!listed)
        environment.set(QStringLiteral("PATH"),
                        path.trimmed().isEmpty() ? *folder : *folder + u':' + path);
    return environment;
}
