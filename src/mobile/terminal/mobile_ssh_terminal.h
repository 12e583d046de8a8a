#pragma once

#include "workbench/terminal/ssh_terminal_session.h"

// The phone's terminal is the workbench's terminal session on the device's shared
// connection only: a login shell that names its terminal itself (the SSH request carries
// only the locale), 6000 lines of scroll-back, and an ended shell shown with how it ended.
namespace MobileSshTerminal {

inline const QString kShellCommand =
    QStringLiteral("exec env TERM=xterm-256color COLORTERM=truecolor \"${SHELL:-/bin/sh}\" -l");
inline constexpr int kScrollbackLines = 6000;

SshTerminalSession::Options options();

} // namespace MobileSshTerminal
