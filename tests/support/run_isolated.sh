#!/bin/bash
# Runs one test program apart from every other program on the machine (other tests,
# other test runs, a desktop), so that what it starts meets only what it started:
#   - a network namespace of its own: its loopback ports, and the abstract sockets that
#     X clients try before any socket file, belong to it alone;
#   - a private X socket folder (/tmp/.X11-unix mounted afresh): no other server's
#     socket in it, and its own servers' sockets seen by no one else; likewise the X
#     servers' compiled keymaps (/var/lib/xkb);
#   - a fresh HOME and XDG runtime folder, removed at the end (the compiled shaders'
#     cache stays shared: it holds nothing a test could see);
#   - with --display WxHxD, an Xvfb of its own, as DISPLAY, with Qt on it.
# Every X server keeps its abstract socket (reachable only inside this namespace): an X
# server finds a display number taken only by that socket, and one started without it
# (-nolisten local) would take over the socket file of a server already on its number.
# usage: run_isolated.sh [--display 1600x1000x24] program [argument...]
set -euo pipefail

if [ -z "${ORVEXDECK_ISOLATED_RUN:-}" ]; then
  export ORVEXDECK_ISOLATED_RUN=1
  # An X server made afterwards puts its socket there; the folder must exist to mount on.
  [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare --net --mount --propagation private -- "$0" "$@"
  fi
  exec unshare --user --map-root-user --net --mount --propagation private -- "$0" "$@"
fi

fail() {
  echo "run_isolated: $*" >&2
  exit 1
}

screen=
if [ "${1:-}" = --display ]; then
  screen=$2
  shift 2
fi
[ $# -gt 0 ] || fail "no program given"

ip link set lo up || fail "cannot bring up the loopback interface"
mount -t tmpfs -o mode=1777,size=1m orvexdeck-x11 /tmp/.X11-unix || fail "cannot mount a private X socket folder"
# An X server writes its compiled keymap there under its display number, which is the
# same in every namespace: each run keeps its own.
if [ -d /var/lib/xkb ]; then
  mount -t tmpfs -o mode=755,size=4m orvexdeck-xkb /var/lib/xkb || fail "cannot mount a private keymap folder"
fi

export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/mesa_shader_cache}
home=$(mktemp -d "${TMPDIR:-/tmp}/orvexdeck-test-home.XXXXXX")
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
export HOME=$home XDG_RUNTIME_DIR=$home/.runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No display from outside: it could not be reached from here anyway.
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME

if [ -n "$screen" ]; then
  # The server picks a free display number and writes it to descriptor 3.
  exec {numbers}< <(exec Xvfb -displayfd 3 -nolisten tcp -screen 0 "$screen" \
                      3>&1 >"$home/.xvfb.log" 2>&1)
  xvfb=$!
  read -r -t 60 -u "$numbers" display || fail "Xvfb did not start: $(cat "$home/.xvfb.log")"
  export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
fi

"$@" &
program=$!
# A signal to this script reaches the program too (CTest ends a test that ran out of time).
trap 'kill -TERM "$program" 2>/dev/null; wait "$program"; exit 143' TERM
trap 'kill -INT "$program" 2>/dev/null; wait "$program"; exit 130' INT
status=0
wait "$program" || status=$?
exit "$status"
