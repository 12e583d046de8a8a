/*
 * Builds the shell scripts that start, list and stop commands running in the background on a
 * device, and reads the listing back. The files in a task's folder carry its state from one script
 * to the next: start writes command, root, runner.sh and monitor_pid, the runner adds child_pid
 * and exit_code, stop adds stopped, and list turns them into one line per task for parseListing.
 * start, list and stop begin with rootPreamble, whose set -eu and checked ORVEXDECK_TASK_ROOT the
 * rest of the script counts on.
 */
#include "agent/remote_tools/agent_background_task_scripts.h"

#include "common/shell_quote.h"

#include <chrono>
#include <QRegularExpression>

namespace AgentBackgroundTaskScripts {

namespace {

// Gives a shell command that prints the message to stderr and exits with 126. It ends without a
// separator because callers place it before "; }", "; fi" or ";;", where one more semicolon would
// be a syntax error.
QString refuse(const QString &message)
{
    return QStringLiteral("printf '%s\\n' ") + shellQuote(message) + QStringLiteral(" >&2; exit 126");
}

// Resolves (or creates) the task root inside the working root, mode 700.
QString rootPreamble(const QString &workingRoot)
{
    // With -e the script ends at an unguarded step that fails, and with -u at an unset variable,
    // so a failed readlink or mkdir is not followed by work on a wrong path.
    QString script = QStringLiteral("set -eu\n");
    script += QStringLiteral("ORVEXDECK_ROOT=$(readlink -f -- %1)\n").arg(shellQuote(workingRoot));
    script += QStringLiteral("ORVEXDECK_TASK_ROOT=\"$ORVEXDECK_ROOT/.orvexdeck-agent-tasks\"\n");
    // A listing and a command's start run side by side: the script that loses the race to
    // make the task root finds it made (the last mkdir only reports any other failure).
    // Whoever made it, it is resolved and checked below like one that was there before.
    script += QStringLiteral(
        "if [ ! -e \"$ORVEXDECK_TASK_ROOT\" ] && [ ! -L \"$ORVEXDECK_TASK_ROOT\" ]; then\n"
        "  mkdir -- \"$ORVEXDECK_TASK_ROOT\" 2>/dev/null || [ -d \"$ORVEXDECK_TASK_ROOT\" ] || "
        "mkdir -- \"$ORVEXDECK_TASK_ROOT\"\n"
        "fi\n");
    script += QStringLiteral("ORVEXDECK_RESOLVED_TASK_ROOT=$(readlink -f -- \"$ORVEXDECK_TASK_ROOT\") || { %1; }\n")
                  .arg(refuse(QStringLiteral("后台任务目录无法解析。")));
    // Both paths are resolved by now, so a task root that is a symlink leading out of the working
    // root fails this prefix test: with root /w, /w/t passes and /tmp/t is refused.
    script += QStringLiteral("case \"$ORVEXDECK_RESOLVED_TASK_ROOT\" in \"$ORVEXDECK_ROOT\"/*) ;; *) %1 ;; esac\n")
                  .arg(refuse(QStringLiteral("后台任务目录越界，已拒绝访问。")));
    script += QStringLiteral("ORVEXDECK_TASK_ROOT=\"$ORVEXDECK_RESOLVED_TASK_ROOT\"\n");
    script += QStringLiteral("chmod 700 \"$ORVEXDECK_TASK_ROOT\"\n");
    return script;
}

// Base64 has no quotes, line breaks or non-ASCII characters, so a whole script fits into one shell
// word and reaches the device byte for byte.
QString base64Of(const QString &text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

} // namespace

QString newTaskId()
{
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // Kept across calls so that ids only grow: if the clock gives 1000 twice, or steps back after
    // it, the next id is built from 1001.
    static qint64 last = 0;
    // Two ids made in the same instant would name the same folder.
    const qint64 value = std::max(micros, last + 1);
    last = value;
    // Present-day times all take ten base 36 digits, so ids sort as text in order of time; list
    // relies on this when sort -r picks the newest folders.
    return QStringLiteral("task-") + QString::number(value, 36);
}

// Dots are allowed, so "." and ".." pass as well; this is why stop also checks where the resolved
// path leads.
bool isValidTaskId(const QString &id)
{
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return rule.match(id).hasMatch();
}

QString start(const QString &workingRoot, const QString &id, const QString &command, int waitSeconds)
{
    QString script = rootPreamble(workingRoot);
    script += QStringLiteral("ORVEXDECK_TASK_ID=%1\n").arg(shellQuote(id));
    script += QStringLiteral("ORVEXDECK_TASK_DIR=\"$ORVEXDECK_TASK_ROOT/$ORVEXDECK_TASK_ID\"\n");
    // -e is false for a symlink whose target is missing, so -L is tested too.
    script += QStringLiteral("if [ -e \"$ORVEXDECK_TASK_DIR\" ] || [ -L \"$ORVEXDECK_TASK_DIR\" ]; then %1; fi\n")
                  .arg(refuse(QStringLiteral("后台任务目录已存在，已拒绝覆盖。")));
    // Without -p, mkdir also fails if the folder appeared after the test above, and set -e then
    // ends the script before anything is overwritten.
    script += QStringLiteral("mkdir -- \"$ORVEXDECK_TASK_DIR\"\n");
    // The runner gets only the task folder as its argument and reads the directory to work in from
    // this file.
    script += QStringLiteral("printf '%s\\n' \"$ORVEXDECK_ROOT\" > \"$ORVEXDECK_TASK_DIR/root\"\n");
    script += QStringLiteral("printf %s %1 | base64 -d > \"$ORVEXDECK_TASK_DIR/command\"\n")
                  .arg(shellQuote(base64Of(command)));
    script += QStringLiteral("printf %s %1 | base64 -d > \"$ORVEXDECK_TASK_DIR/runner.sh\"\n")
                  .arg(shellQuote(base64Of(runner())));
    script += QStringLiteral("chmod 700 \"$ORVEXDECK_TASK_DIR/runner.sh\"\n");
    script += QStringLiteral(": > \"$ORVEXDECK_TASK_DIR/output.log\"\n");
    script += QStringLiteral("date +%s > \"$ORVEXDECK_TASK_DIR/started_at\"\n");
    // The runner is run by bash where there is one; it is written for any POSIX sh.
    // Devices whose busybox lacks nohup still detach it: setsid leaves no terminal
    // that could hang it up.
    script += QStringLiteral(
        "if command -v bash >/dev/null 2>&1; then ORVEXDECK_RUNNER_SHELL=bash; else ORVEXDECK_RUNNER_SHELL=sh; fi\n"
        "set --\n"
        "if command -v nohup >/dev/null 2>&1; then set -- nohup; fi\n"
        "if command -v setsid >/dev/null 2>&1; then set -- \"$@\" setsid; fi\n"
        "\"$@\" \"$ORVEXDECK_RUNNER_SHELL\" \"$ORVEXDECK_TASK_DIR/runner.sh\" \"$ORVEXDECK_TASK_DIR\" "
        "</dev/null >/dev/null 2>&1 &\n"
        "printf '%s\\n' \"$!\" > \"$ORVEXDECK_TASK_DIR/monitor_pid\"\n");
    // The loop below sleeps 0.2 seconds per round, hence five checks a second: 10 seconds give 50
    // checks. Zero skips the loop, so the marker is printed at once. The multiplication is done in
    // 64 bits so that a large wait cannot overflow an int.
    script += QStringLiteral("ORVEXDECK_CHECKS=%1\n").arg(qint64(waitSeconds) * 5);
    // exit_code is the sign that the command has ended. Its output is then printed, its folder
    // removed and its status passed on, with 1 standing in for text that is not a number. A task
    // that ends in time therefore leaves nothing for list to show, while a longer one keeps its
    // folder.
    script += QStringLiteral(
        "while [ \"$ORVEXDECK_CHECKS\" -gt 0 ]; do\n"
        "  if [ -e \"$ORVEXDECK_TASK_DIR/exit_code\" ]; then\n"
        "    ORVEXDECK_STATUS=$(head -n 1 \"$ORVEXDECK_TASK_DIR/exit_code\" 2>/dev/null || true)\n"
        "    case \"$ORVEXDECK_STATUS\" in ''|*[!0-9]*) ORVEXDECK_STATUS=1 ;; esac\n"
        "    cat \"$ORVEXDECK_TASK_DIR/output.log\"\n"
        "    rm -rf -- \"$ORVEXDECK_TASK_DIR\"\n"
        "    exit \"$ORVEXDECK_STATUS\"\n"
        "  fi\n"
        "  sleep 0.2\n"
        "  ORVEXDECK_CHECKS=$((ORVEXDECK_CHECKS - 1))\n"
        "done\n");
    // Tells the caller that the command is still running: the marker, a tab and the id, with exit
    // status 0.
    script += QStringLiteral("printf '%s\\t%s\\n' %1 \"$ORVEXDECK_TASK_ID\"\nexit 0\n").arg(shellQuote(kBackgroundMarker));
    return script;
}

// Runs on the device as runner.sh, detached from the script that started it, and reports back only
// through files in the task folder.
QString runner()
{
    // set +e lets the runner go on to record the status of a command that failed. The output goes
    // through tail, which keeps the last 1048576 bytes and writes them when its input ends, and
    // pipefail, where the shell has it, keeps the command's status from being hidden by tail's.
    // exit_code is written after the wait, so whoever sees it finds the log already filled. A
    // stopped file turns any status into 143, which is 128 plus the number of TERM, 15.
    return QStringLiteral(
        "set +e\n"
        "set -o pipefail 2>/dev/null || true\n"
        "ORVEXDECK_TASK_DIR=$1\n"
        "cd \"$(head -n 1 \"$ORVEXDECK_TASK_DIR/root\")\" || exit 126\n"
        "orvexdeck_stop() {\n"
        "  pkill -TERM -P $$ 2>/dev/null\n"
        "  ORVEXDECK_CHILD=$(head -n 1 \"$ORVEXDECK_TASK_DIR/child_pid\" 2>/dev/null)\n"
        "  case \"$ORVEXDECK_CHILD\" in ''|*[!0-9]*) ;; *) kill -TERM \"$ORVEXDECK_CHILD\" 2>/dev/null ;; esac\n"
        "}\n"
        "trap orvexdeck_stop TERM INT\n"
        "if command -v bash >/dev/null 2>&1; then ORVEXDECK_SHELL=bash; else ORVEXDECK_SHELL=sh; fi\n"
        "\"$ORVEXDECK_SHELL\" -lc \"$(cat \"$ORVEXDECK_TASK_DIR/command\")\" 2>&1 </dev/null "
        "| tail -c 1048576 > \"$ORVEXDECK_TASK_DIR/output.log\" &\n"
        "printf '%s\\n' \"$!\" > \"$ORVEXDECK_TASK_DIR/child_pid\"\n"
        "wait \"$!\"\n"
        "ORVEXDECK_STATUS=$?\n"
        "if [ -e \"$ORVEXDECK_TASK_DIR/stopped\" ]; then ORVEXDECK_STATUS=143; fi\n"
        "printf '%s\\n' \"$ORVEXDECK_STATUS\" > \"$ORVEXDECK_TASK_DIR/exit_code\"\n"
        "date +%s > \"$ORVEXDECK_TASK_DIR/completed_at\"\n"
        "exit 0\n");
}

QString list(const QString &workingRoot)
{
    QString script = rootPreamble(workingRoot);
    // Pruning needs exit_code or stopped, so an old task that still runs keeps its folder. stopped
    // is tested before exit_code because a stopped task also gets exit code 143 and would
    // otherwise be listed as failed. With neither file, kill -0 asks whether the monitor process
    // still exists; if it does not, the task counts as failed. Each line holds id, state, exit
    // code, start, end, command and the last 12000 bytes of output, separated by tabs; the last
    // two are base64 without line breaks, so their own tabs and newlines cannot split the line.
    script += QStringLiteral(
        "find \"$ORVEXDECK_TASK_ROOT\" -mindepth 1 -maxdepth 1 -type d -mtime +7 2>/dev/null | "
        "while IFS= read -r ORVEXDECK_OLD; do\n"
        "  if [ -e \"$ORVEXDECK_OLD/exit_code\" ] || [ -e \"$ORVEXDECK_OLD/stopped\" ]; then "
        "rm -rf -- \"$ORVEXDECK_OLD\" 2>/dev/null || true; fi\n"
        "done || true\n"
        "orvexdeck_b64() { if [ -r \"$1\" ]; then base64 < \"$1\" | tr -d '\\n'; fi; }\n"
        "orvexdeck_first() { head -n 1 \"$1\" 2>/dev/null || true; }\n"
        "find \"$ORVEXDECK_TASK_ROOT\" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | sort -r | head -n 20 | "
        "while IFS= read -r ORVEXDECK_DIR; do\n"
        "  ORVEXDECK_ID=${ORVEXDECK_DIR##*/}\n"
        "  case \"$ORVEXDECK_ID\" in ''|*[!A-Za-z0-9._-]*) continue ;; esac\n"
        "  ORVEXDECK_CODE=''\n"
        "  if [ -e \"$ORVEXDECK_DIR/stopped\" ]; then ORVEXDECK_STATE=stopped\n"
        "  elif [ -e \"$ORVEXDECK_DIR/exit_code\" ]; then\n"
        "    ORVEXDECK_CODE=$(orvexdeck_first \"$ORVEXDECK_DIR/exit_code\")\n"
        "    if [ \"$ORVEXDECK_CODE\" = 0 ]; then ORVEXDECK_STATE=completed; else ORVEXDECK_STATE=failed; fi\n"
        "  elif [ -r \"$ORVEXDECK_DIR/monitor_pid\" ]; then\n"
        "    ORVEXDECK_PID=$(orvexdeck_first \"$ORVEXDECK_DIR/monitor_pid\")\n"
        "    case \"$ORVEXDECK_PID\" in\n"
        "      ''|*[!0-9]*) ORVEXDECK_STATE=failed ;;\n"
        "      *) if kill -0 \"$ORVEXDECK_PID\" 2>/dev/null; then ORVEXDECK_STATE=running; "
        "else ORVEXDECK_STATE=failed; fi ;;\n"
        "    esac\n"
        "  else ORVEXDECK_STATE=failed\n"
        "  fi\n"
        "  ORVEXDECK_OUTPUT=''\n"
        "  if [ -r \"$ORVEXDECK_DIR/output.log\" ]; then "
        "ORVEXDECK_OUTPUT=$(tail -c 12000 \"$ORVEXDECK_DIR/output.log\" | base64 | tr -d '\\n'); fi\n"
        "  printf '%s\\t%s\\t%s\\t%s\\t%s\\t%s\\t%s\\n' \"$ORVEXDECK_ID\" \"$ORVEXDECK_STATE\" \"$ORVEXDECK_CODE\" "
        "\"$(orvexdeck_first \"$ORVEXDECK_DIR/started_at\")\" \"$(orvexdeck_first \"$ORVEXDECK_DIR/completed_at\")\" "
        "\"$(orvexdeck_b64 \"$ORVEXDECK_DIR/command\")\" \"$ORVEXDECK_OUTPUT\"\n"
        "done\n");
    return script;
}

QString stop(const QString &workingRoot, const QString &id)
{
    QString script = rootPreamble(workingRoot);
    // The id matches the identifier rule, so it can stand inside double quotes.
    script += QStringLiteral("ORVEXDECK_TASK_DIR=\"$ORVEXDECK_TASK_ROOT/%1\"\n").arg(id);
    // readlink -f can succeed although the last part of the path does not exist, so the test for
    // existence follows separately.
    script += QStringLiteral("ORVEXDECK_RESOLVED_TASK_DIR=$(readlink -f -- \"$ORVEXDECK_TASK_DIR\") || { %1; }\n")
                  .arg(refuse(QStringLiteral("后台任务不存在。")));
    script += QStringLiteral("[ -e \"$ORVEXDECK_RESOLVED_TASK_DIR\" ] || { %1; }\n")
                  .arg(refuse(QStringLiteral("后台任务不存在。")));
    // Refuses an id that leads elsewhere: ".." resolves to the working root and "." to the task
    // root itself, and neither lies below the task root. A symlink out of it is refused likewise.
    script += QStringLiteral("case \"$ORVEXDECK_RESOLVED_TASK_DIR\" in \"$ORVEXDECK_TASK_ROOT\"/*) ;; *) %1 ;; esac\n")
                  .arg(refuse(QStringLiteral("后台任务路径越界，已拒绝停止。")));
    // A task that already has an exit code keeps its result. Otherwise stopped is written before
    // any signal, so the runner finds it when it wakes and records 143. A signal goes to the
    // process group first and to the single process if there is no such group, as when setsid was
    // missing. If KILL ended the runner before it could write exit_code, the script writes it, so
    // the task does not stay without an end.
    script += QStringLiteral(
        "ORVEXDECK_TASK_DIR=$ORVEXDECK_RESOLVED_TASK_DIR\n"
        "if [ -e \"$ORVEXDECK_TASK_DIR/exit_code\" ]; then exit 0; fi\n"
        ": > \"$ORVEXDECK_TASK_DIR/stopped\"\n"
        "ORVEXDECK_MONITOR=$(head -n 1 \"$ORVEXDECK_TASK_DIR/monitor_pid\" 2>/dev/null || true)\n"
        "ORVEXDECK_CHILD=$(head -n 1 \"$ORVEXDECK_TASK_DIR/child_pid\" 2>/dev/null || true)\n"
        "orvexdeck_signal() {\n"
        "  case \"$ORVEXDECK_MONITOR\" in ''|*[!0-9]*) ;; *) kill -\"$1\" -\"$ORVEXDECK_MONITOR\" 2>/dev/null || "
        "kill -\"$1\" \"$ORVEXDECK_MONITOR\" 2>/dev/null || true ;; esac\n"
        "  case \"$ORVEXDECK_CHILD\" in ''|*[!0-9]*) ;; *) kill -\"$1\" \"$ORVEXDECK_CHILD\" 2>/dev/null || true ;; esac\n"
        "}\n"
        "orvexdeck_signal TERM\n"
        "sleep 1\n"
        "orvexdeck_signal KILL\n"
        "if [ ! -e \"$ORVEXDECK_TASK_DIR/exit_code\" ]; then printf '143\\n' > \"$ORVEXDECK_TASK_DIR/exit_code\"; fi\n"
        "date +%s > \"$ORVEXDECK_TASK_DIR/completed_at\"\n");
    return script;
}

QList<AgentBackgroundTask> parseListing(const QString &output)
{
    QList<AgentBackgroundTask> tasks;
    for (const QString &line : output.split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        // This also drops the empty piece after the last newline and any other text the device
        // printed between the lines.
        if (fields.size() < 7 || !isValidTaskId(fields[0]))
            continue;
        // Invalid base64 gives none and the line is skipped, rather than shown with garbled text.
        // An empty field is valid and decodes to empty text, as for a task without output.
        const auto decode = [](const QString &text) -> std::optional<QString> {
            const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return std::nullopt;
            return QString::fromUtf8(*decoded);
        };
        const std::optional<QString> command = decode(fields[5]);
        const std::optional<QString> taskOutput = decode(fields[6]);
        if (!command || !taskOutput)
            continue;
        AgentBackgroundTask task;
        task.id = fields[0];
        const QString &status = fields[1];
        // A state not named here is taken as running.
        if (status == QStringLiteral("completed"))
            task.status = AgentBackgroundTaskStatus::completed;
        else if (status == QStringLiteral("failed"))
            task.status = AgentBackgroundTaskStatus::failed;
        else if (status == QStringLiteral("stopped"))
            task.status = AgentBackgroundTaskStatus::stopped;
        else
            task.status = AgentBackgroundTaskStatus::running;
        bool ok = false;
        // The field is empty for running and stopped tasks; toInt then fails and no exit code is
        // set.
        const int code = fields[2].toInt(&ok);
        if (ok)
            task.exitCode = code;
        // The device writes whole seconds and the date takes microseconds, so 100 becomes
        // 100000000. An empty or zero field leaves the start time unset.
        const qint64 started = fields[3].toLongLong(&ok);
        if (ok && started > 0)
            task.startedAt = AgentDateTime::fromMicrosecondsSinceEpoch(started * 1000000, false);
        task.command = *command;
        task.output = *taskOutput;
        tasks.append(task);
    }
    return sortAgentBackgroundTasks(tasks);
}

} // namespace AgentBackgroundTaskScripts
