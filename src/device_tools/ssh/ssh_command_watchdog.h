#pragma once

#include <QString>

// The text that starts command on a device so that it ends with its connection.
//
// sshd runs a command without a terminal in a new session whose process group is the
// login shell's, and leaves that group running when the connection goes away (only a
// terminal's hang-up ends what runs on it). The login shell therefore first starts a
// small watchdog in the group and then becomes the user's shell running command, with
// the same process id, so signals sent over the channel reach the command as before.
// Once a second the watchdog looks at the session's sshd process: when it has gone, the
// whole group gets TERM, and KILL two seconds later. When the command has ended, the
// watchdog ends too, so what the command left running on purpose stays. Processes that
// leave the group (setsid) are not the watchdog's.
QString sshWatchedCommand(const QString &command);
