#include "device_tools/ssh/ssh_command_watchdog.h"

#include "common/shell_quote.h"

namespace {

// Run by sh with the sshd process id and the command's process group as $1 and $2.
// Written for every POSIX sh (dash, bash, busybox): `kill -SIG -pgid` is the one form
// of a group kill they all take.
const QString kWatchdog = QStringLiteral(
    "if [ -d /proc/self ]; then alive() { [ -d \"/proc/$1\" ]; }; else alive() { kill -0 \"$1\" 2>/dev/null; }; fi\n"
    "trap '' HUP INT TERM\n"
    "while sleep 1; do\n"
    "  alive \"$2\" || exit 0\n"
    "  alive \"$1\" || break\n"
    "done\n"
    "kill -TERM \"-$2\" 2>/dev/null\n"
    "sleep 2\n"
    "kill -KILL \"-$2\" 2>/dev/null\n");

} // namespace

QString sshWatchedCommand(const QString &command)
{
    // The watchdog holds none of the channel's streams, so it never keeps the channel
    // open nor reads the command's input.
    return QStringLiteral("sh -c ") + shellQuote(kWatchdog) +
           QStringLiteral(" orvexdeck-watchdog \"$PPID\" \"$$\" </dev/null >/dev/null 2>&1 & exec \"${SHELL:-/bin/sh}\" -c ") +
           shellQuote(command);
}
