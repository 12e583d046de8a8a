/*
 * Builds shell text for work on the device; nothing here runs it. resolvePath first turns a tool
 * path into an absolute one by text alone, and the guarded builders then test the boundary again
 * on the device, where symlinks can be followed. The strings of readWindowCommand, grepCommand and
 * findCommand are fragments: they read ORVEXDECK_RESOLVED_PATH and so work only as the command of
 * guardedExistingPath. No state is kept between calls.
 */
#include "agent/remote_tools/agent_remote_scripts.h"

#include "common/shell_quote.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QRegularExpression>
#include <QStringList>

namespace AgentRemoteScripts {

namespace {

// printf of a fixed message to standard error, then exit 126.
QString refuse(const QString &message)
{
    // The text ends without a semicolon or newline, so the caller closes it, as in "{ %1; }" or
    // before ";;". Callers use braces because an exit inside a subshell would not end the script.
    return QStringLiteral("printf '%s\\n' ") + shellQuote(message) + QStringLiteral(" >&2; exit 126");
}

// True when the variable's value is the root variable's or lies below it.
QString insideCase(const QString &variable, const QString &root, const QString &refusal)
{
    // Quoting the root makes glob characters in it literal, and the slash before the star keeps
    // siblings out: with root /home/u, /home/u/a passes and /home/u2/a is refused. The
    // three-argument arg() substitutes in one pass, so percent signs inside the refusal stay as
    // they are.
    return QStringLiteral("case \"$%1\" in \"$%2\"|\"$%2\"/*) ;; *) %3 ;; esac\n").arg(variable, root, refusal);
}

QString parentOf(const QString &target)
{
    const qsizetype slash = target.lastIndexOf(u'/');
    // /home/u/a.txt gives /home/u. A slash at index 0, as in /a.txt, gives "/" instead of an empty
    // string.
    if (slash <= 0)
        return QStringLiteral("/");
    return target.left(slash);
}

} // namespace

QString resolvePath(const std::optional<QString> &workingRoot, const QString &path)
{
    if (!workingRoot)
        throw SshConnectionException(QStringLiteral("SSH 尚未连接。"));
    const QString root = *workingRoot;
    const QString trimmed = path.trimmed();
    QString resolved;
    if (trimmed.isEmpty() || trimmed == QStringLiteral(".") || trimmed == QStringLiteral("~"))
        resolved = root;
    else if (trimmed.startsWith(QStringLiteral("~/")))
        resolved = root + u'/' + trimmed.mid(2);
    else if (trimmed.startsWith(u'/'))
        resolved = trimmed;
    else
        resolved = root + u'/' + trimmed;
    // Compares whole components, so a name like a..b passes. The prefix test below cannot see
    // through "..": /home/u/../x begins with /home/u/ as text.
    if (resolved.split(u'/').contains(QStringLiteral("..")))
        throw SshConnectionException(QStringLiteral("路径不能包含 ..。"));
    if (resolved != root && !resolved.startsWith(root + u'/'))
        throw SshConnectionException(QStringLiteral("只能访问设备用户工作目录。"));
    // Collapsing comes after the prefix test: with root /home/u, "src//a.txt" becomes
    // /home/u/src/a.txt, while "//home/u/a" has already been refused.
    static const QRegularExpression slashes(QStringLiteral("/+"));
    resolved.replace(slashes, QStringLiteral("/"));
    return resolved;
}

QString guardedExistingPath(const QString &target, const QString &command, const QString &boundary)
{
    const QString quotedBoundary = shellQuote(boundary);
    const QString quotedTarget = shellQuote(target);
    // Under set -u the variable needs a value from the start; while it stays empty, the fast path
    // has not succeeded. For target /x the parent is empty, ":-/" turns it into "/", and
    // "${PWD%/}" drops that slash again, giving /x and not //x. The fast path leaves the shell in
    // the target's parent folder, so command must use the absolute variable and no relative names.
    QString script = QStringLiteral("set -eu\nORVEXDECK_RESOLVED_PATH=''\n");
    // Every tool call pays for each process it starts, so the common case resolves with
    // builtins: when the last component is no symlink, the target's resolution is its
    // parent's physical path and its name. Anything else takes readlink -f, which also
    // gives the precise refusal.
    script += QStringLiteral("ORVEXDECK_TARGET=%1\n"
                             "ORVEXDECK_NAME=${ORVEXDECK_TARGET##*/}\n"
                             "ORVEXDECK_PARENT=${ORVEXDECK_TARGET%/*}\n"
                             "case \"$ORVEXDECK_NAME\" in ''|.|..) ;; *)\n"
                             "  if [ ! -L \"$ORVEXDECK_TARGET\" ] && cd -P -- %2 2>/dev/null; then\n"
                             "    ORVEXDECK_ROOT=$PWD\n"
                             "    if cd -P -- \"${ORVEXDECK_PARENT:-/}\" 2>/dev/null; then\n"
                             "      ORVEXDECK_RESOLVED_PATH=${PWD%/}/$ORVEXDECK_NAME\n"
                             "    fi\n"
                             "  fi ;;\n"
                             "esac\n")
                  .arg(quotedTarget, quotedBoundary);
    // Reached for a symlink, an empty last name such as /home/u/, or a parent that cannot be
    // entered. The root is resolved anew because the fast path may have stopped before setting it.
    script += QStringLiteral("if [ -z \"$ORVEXDECK_RESOLVED_PATH\" ]; then\n");
    script += QStringLiteral("  ORVEXDECK_ROOT=$(readlink -f -- %1)\n").arg(quotedBoundary);
    script += QStringLiteral("  ORVEXDECK_RESOLVED_PATH=$(readlink -f -- %1) || { %2; }\n")
                  .arg(quotedTarget, refuse(QStringLiteral("目标路径不存在或无法解析。")));
    script += QStringLiteral("fi\n");
    script += insideCase(QStringLiteral("ORVEXDECK_RESOLVED_PATH"), QStringLiteral("ORVEXDECK_ROOT"),
                         refuse(QStringLiteral("目标路径通过符号链接离开了设备工作目录，已拒绝访问。")));
    // The command is appended and not passed through arg(), which would treat a percent sign
    // followed by a digit in it as a place marker. A missing last component gets this far, so the
    // command itself meets it.
    script += command + u'\n';
    return script;
}

QString guardedWrite(const QString &root, const QString &target, const QString &base64)
{
    // The parent is tested twice. The first test covers the nearest existing ancestor, so that
    // mkdir creates nothing through a symlink leading outside; the second covers the real parent
    // once it exists.
    const QString parent = shellQuote(parentOf(target));
    const QString quotedTarget = shellQuote(target);
    const QString leftParent = refuse(QStringLiteral("目标文件的父目录通过符号链接离开了设备工作目录，已拒绝写入。"));
    QString script = QStringLiteral("set -eu\n");
    script += QStringLiteral("ORVEXDECK_ROOT=$(readlink -f -- %1)\n").arg(shellQuote(root));
    script += QStringLiteral("ORVEXDECK_EXISTING_PARENT=%1\n").arg(parent);
    // Climbs to the nearest existing folder: for /home/u/a/b/c.txt with only /home/u present it
    // tries a/b, then a, and stops at /home/u.
    script += QStringLiteral("while [ ! -e \"$ORVEXDECK_EXISTING_PARENT\" ] && "
                             "[ \"$ORVEXDECK_EXISTING_PARENT\" != \"$ORVEXDECK_ROOT\" ]; do\n"
                             "  ORVEXDECK_EXISTING_PARENT=$(dirname -- \"$ORVEXDECK_EXISTING_PARENT\")\n"
                             "done\n");
    script += QStringLiteral("ORVEXDECK_PARENT=$(readlink -f -- \"$ORVEXDECK_EXISTING_PARENT\") || { %1; }\n")
                  .arg(refuse(QStringLiteral("目标文件的父目录不存在或无法解析。")));
    script += insideCase(QStringLiteral("ORVEXDECK_PARENT"), QStringLiteral("ORVEXDECK_ROOT"), leftParent);
    script += QStringLiteral("mkdir -p -- %1\n").arg(parent);
    script += QStringLiteral("ORVEXDECK_PARENT=$(readlink -f -- %1) || { %2; }\n")
                  .arg(parent, refuse(QStringLiteral("目标文件的父目录创建后无法解析，已拒绝写入。")));
    script += insideCase(QStringLiteral("ORVEXDECK_PARENT"), QStringLiteral("ORVEXDECK_ROOT"), leftParent);
    // The -L test adds dangling symlinks, which -e reports as missing although the redirection
    // below would create the file they point to.
    script += QStringLiteral("if [ -e %1 ] || [ -L %1 ]; then\n").arg(quotedTarget);
    script += QStringLiteral("  ORVEXDECK_TARGET=$(readlink -f -- %1) || { %2; }\n")
                  .arg(quotedTarget, refuse(QStringLiteral("目标文件无法解析，已拒绝写入。")));
    script += QStringLiteral("  ") +
              insideCase(QStringLiteral("ORVEXDECK_TARGET"), QStringLiteral("ORVEXDECK_ROOT"),
                         refuse(QStringLiteral("目标文件通过符号链接离开了设备工作目录，已拒绝写入。")));
    script += QStringLiteral("fi\n");
    // Base64 carries quotes, newlines and trailing blank lines through the shell unchanged. The
    // redirection truncates the target in place and follows a symlink that passed the test above;
    // empty content leaves an empty file.
    script += QStringLiteral("printf %s %1 | base64 -d > %2\n").arg(shellQuote(base64), quotedTarget);
    return script;
}

QString deleteFile(const QString &root, const QString &target)
{
    const QString quotedTarget = shellQuote(target);
    QString script = QStringLiteral("set -eu\numask 077\n");
    script += QStringLiteral("ORVEXDECK_ROOT=$(readlink -f -- %1)\n").arg(shellQuote(root));
    script += QStringLiteral("ORVEXDECK_TARGET=$(readlink -f -- %1) || { %2; }\n")
                  .arg(quotedTarget, refuse(QStringLiteral("目标文件不存在或无法解析。")));
    // Unlike insideCase, this pattern leaves out the root itself, so the working folder can never
    // be the target.
    script += QStringLiteral("case \"$ORVEXDECK_TARGET\" in \"$ORVEXDECK_ROOT\"/*) ;; *) %1 ;; esac\n")
                  .arg(refuse(QStringLiteral("目标文件不在设备工作目录内，已拒绝删除。")));
    script += QStringLiteral("if [ -d \"$ORVEXDECK_TARGET\" ]; then %1; fi\n")
                  .arg(refuse(QStringLiteral("为避免误删目录，Agent 只允许删除文件。")));
    // The tests used the resolved path, but rm gets the given one, so a symlink is removed and its
    // destination stays. A link to a folder or to a place outside the root has already been
    // refused.
    script += QStringLiteral("rm -f -- %1\n").arg(quotedTarget);
    return script;
}

QString listDirectories(const QString &home, const QString &candidate)
{
    QString script = QStringLiteral("set -eu\n");
    script += QStringLiteral("ORVEXDECK_HOME=$(readlink -f -- %1)\n").arg(shellQuote(home));
    // readlink -f resolves a path whose last part is missing too: that part is checked.
    script += QStringLiteral("ORVEXDECK_DIRECTORY=$(readlink -f -- %1) && [ -e \"$ORVEXDECK_DIRECTORY\" ] || { %2; }\n")
                  .arg(shellQuote(candidate), refuse(QStringLiteral("目录不存在或无法解析。")));
    script += QStringLiteral("[ -d \"$ORVEXDECK_DIRECTORY\" ] || { %1; }\n")
                  .arg(refuse(QStringLiteral("所选路径不是文件夹。")));
    // The directory passed its existence and folder tests first, so each kind of failure has its
    // own message.
    script += insideCase(QStringLiteral("ORVEXDECK_DIRECTORY"), QStringLiteral("ORVEXDECK_HOME"),
                         refuse(QStringLiteral("只能选择设备用户目录中的文件夹。")));
    // Per entry only builtins (a process per entry costs tens of milliseconds on a busy
    // device): `cd -P` leaves the directory's physical path, its readlink -f resolution,
    // in PWD. The records (kind, tab, path; NUL after each) go through one base64.
    script += QStringLiteral(
        "{\n"
        "printf 'ROOT\\t%s\\0' \"$ORVEXDECK_DIRECTORY\"\n"
        "ORVEXDECK_COUNT=0\n"
        "for ORVEXDECK_ENTRY in \"$ORVEXDECK_DIRECTORY\"/[!.]* \"$ORVEXDECK_DIRECTORY\"/.[!.]* "
        "\"$ORVEXDECK_DIRECTORY\"/..?*; do\n"
        "  [ -d \"$ORVEXDECK_ENTRY\" ] || continue\n"
        "  cd -P -- \"$ORVEXDECK_ENTRY\" 2>/dev/null || continue\n"
        "  ORVEXDECK_SUB=$PWD\n"
        "  case \"$ORVEXDECK_SUB\" in \"$ORVEXDECK_HOME\"|\"$ORVEXDECK_HOME\"/*) ;; *) continue ;; esac\n"
        "  [ \"$ORVEXDECK_SUB\" != \"$ORVEXDECK_DIRECTORY\" ] || continue\n"
        "  printf 'DIR\\t%s\\0' \"$ORVEXDECK_SUB\"\n"
        "  ORVEXDECK_COUNT=$((ORVEXDECK_COUNT + 1))\n"
        "  [ \"$ORVEXDECK_COUNT\" -lt 200 ] || break\n"
        "done\n"
        "} | base64\n");
    return script;
}

QString readWindowCommand(qint64 offset, qint64 limit)
{
    return QStringLiteral("awk -v start=%1 -v end=%2 'NR > start && NR <= end { printf \"%6d %s\\n\", NR, $0 }' "
                          "\"$ORVEXDECK_RESOLVED_PATH\"")
        .arg(offset)
        .arg(offset + limit);
}

QString grepCommand(const QString &query, const QString &include)
{
    QString command = QStringLiteral("grep -rIn --binary-files=without-match --exclude-dir=.git ");
    if (!include.isEmpty())
        command += QStringLiteral("--include=") + shellQuote(include) + u' ';
    // The "--" lets a query start with a dash. Without pipefail the pipeline's status is that of
    // head, so a search with no match still exits 0.
    command += QStringLiteral("-- ") + shellQuote(query) + QStringLiteral(" \"$ORVEXDECK_RESOLVED_PATH\" | head -200");
    return command;
}

QString findCommand(const QString &pattern)
{
    // Quoting leaves the pattern's wildcards to find. The -name test sees base names only, so a
    // pattern containing a slash matches nothing.
    return QStringLiteral("find \"$ORVEXDECK_RESOLVED_PATH\" -type f -name ") + shellQuote(pattern) +
           QStringLiteral(" -print | head -200");
}

QString deviceInfo()
{
    // Each "|| true" hides a missing program; the last one also makes the script end with status 0
    // when ros2 is absent.
    return QStringLiteral("hostname; uname -srm; printf 'python3: '; command -v python3 || true; printf 'docker: '; "
                          "command -v docker || true; printf 'ros: '; command -v ros2 || true");
}

// The result is free of symlinks, which lets later text comparisons match the resolved paths other
// scripts print.
QString homeProbe() { return QStringLiteral("readlink -f -- \"$HOME\""); }

} // namespace AgentRemoteScripts
