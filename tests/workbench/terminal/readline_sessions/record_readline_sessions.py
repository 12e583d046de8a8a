#!/usr/bin/env python3
"""Records what bash's line editor writes to an 80 by 24 xterm-256color terminal while
Chinese lines are typed, pasted, edited and recalled: one <name>.out file of output
bytes per session, next to this script. The terminal tests feed each file to the
emulator and to tmux and compare the screens.

Run again (python3 record_readline_sessions.py) only to add or change a session; the
files are the test's data, so a newer bash does not change the test by itself."""

import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROWS, COLUMNS = 24, 80

LEFT, RIGHT, UP, DOWN = '\x1b[D', '\x1b[C', '\x1b[A', '\x1b[B'
HOME, END, DELETE = '\x1b[H', '\x1b[F', '\x1b[3~'
BACKSPACE, ENTER = '\x7f', '\r'
CTRL_A, CTRL_E, CTRL_K, CTRL_U, CTRL_W = '\x01', '\x05', '\x0b', '\x15', '\x17'


def paste(text):
    return '\x1b[200~' + text + '\x1b[201~'


# Each session: the keys, one step at a time (a step is what one key press or one
# paste sends); the output settles after every step. Sessions run in C.UTF-8 unless
# their name ends in _c_locale: no locale at all, as on a device that has none.
SESSIONS = {
    # The report's case: a pasted comment after `echo `, then Enter.
    'paste_after_echo': ['e', 'c', 'h', 'o', ' ', paste('# 机器人说明'), ENTER],
    'paste_after_echo_c_locale': ['e', 'c', 'h', 'o', ' ', paste('# 机器人说明'), ENTER],
    # The same under a user@host prompt, as the report's device showed it.
    'paste_after_echo_user_prompt_c_locale': ['e', 'c', 'h', 'o', ' ', paste('# 机器人说明'), ENTER],
    # Typed Chinese edited in the middle: moves over wide characters, inserts before one,
    # deletes before and under the cursor, kills to the end of the line.
    'edit_inside_chinese': list('echo 你好世界中文') + [LEFT] * 3 + ['啊', 'b'] + [BACKSPACE, LEFT, LEFT, DELETE] +
                           [HOME, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, '输', '入', END, LEFT, LEFT, CTRL_K, '！', ENTER],
    # History: two Chinese lines run, recalled with Up and Down, edited and run again.
    'recall_chinese_lines': list('echo 第一行中文') + [ENTER] + list('echo 短') + [ENTER, UP, UP, LEFT, '改', DOWN, UP,
                            CTRL_A, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, DELETE, '换', ENTER, UP, CTRL_U] +
                           list('printf "%s\\n" 最后') + [ENTER],
    # A line of wide characters past the right margin: wrapping where a wide character
    # does not fit in the last column, then editing back across the wrap.
    'wrap_wide_line': list('echo ') + list('汉字') * 19 + ['x'] + list('宽字符折行') + [LEFT] * 8 + ['插'] +
                      [BACKSPACE] * 2 + [CTRL_W, CTRL_E, ENTER],
}


def settle(fd, out, quiet=0.25, limit=5.0):
    end = time.time() + limit
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return
        if not chunk:
            return
        out.extend(chunk)


# A prompt of its own for some sessions; the others show "$ ".
PROMPTS = {'paste_after_echo_user_prompt_c_locale': 'pi@raspberrypi:~$ '}


def record(steps, locale, prompt):
    home = tempfile.mkdtemp()
    # Debian's /etc/inputrc: eight-bit text in and out, as a device's bash has it.
    inputrc = os.path.join(home, 'inputrc')
    with open(inputrc, 'w') as file:
        file.write('set input-meta on\nset output-meta on\n')
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack('HHHH', ROWS, COLUMNS, 0, 0))
        env = {'TERM': 'xterm-256color', 'HOME': home, 'PS1': prompt,
               'PATH': '/usr/bin:/bin', 'INPUTRC': inputrc, 'HISTFILE': os.path.join(home, 'history')}
        if locale:
            env['LANG'] = locale
        os.execve('/bin/bash', ['bash', '--norc', '--noprofile', '-i'], env)
    out = bytearray()
    settle(fd, out, quiet=0.5)
    for step in steps:
        os.write(fd, step.encode('utf-8'))
        settle(fd, out)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    return bytes(out)


def main():
    names = sys.argv[1:] or list(SESSIONS)
    for name in names:
        data = record(SESSIONS[name], None if name.endswith('_c_locale') else 'C.UTF-8', PROMPTS.get(name, '$ '))
        with open(os.path.join(HERE, name + '.out'), 'wb') as file:
            file.write(data)
        print(name, len(data), 'bytes')


if __name__ == '__main__':
    main()
