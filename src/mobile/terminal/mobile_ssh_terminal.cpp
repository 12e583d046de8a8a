/*
 * Builds the session options for the phone's terminal, which never opens a connection of its own.
 */
#include "mobile/terminal/mobile_ssh_terminal.h"

SshTerminalSession::Options MobileSshTerminal::options()
{
    SshTerminalSession::Options options;
    options.command = kShellCommand;
    options.scrollbackLines = kScrollbackLines;
    options.sharedConnectionOnly = true;
    options.reportsEnd = true;
    return options;
}

