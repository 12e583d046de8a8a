#pragma once

#include "device_tools/ssh/ssh_connection.h"

#include <QProcessEnvironment>

// The locale a terminal's shell on the device is asked to run in, as OpenSSH's client
// passes it (SendEnv LANG LC_*): the application's own LANG and LC_* variables. Without
// a LANG of its own (unset, empty, C or POSIX) LANG is C.UTF-8: the terminal speaks
// UTF-8 only, and a shell in the C locale shows every other character as octal escapes.
SshEnvironment terminalLocaleEnvironment(const QProcessEnvironment &application = QProcessEnvironment::systemEnvironment());
