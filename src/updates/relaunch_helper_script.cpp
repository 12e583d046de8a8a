/*
 * Builds the relaunch script from a fixed text by filling in four waiting times and counts. The
 * paths and the process id are not written into it; they reach the script as arguments when it
 * runs.
 */
#include "updates/relaunch_helper_script.h"

namespace {

// Fixed notation with a point, as `sleep` reads it: 0.1 becomes "0.100". Negative values become
// "0.000".
QString seconds(double value) { return QString::number(qMax(0.0, value), 'f', 3); }

} // namespace

QString relaunchHelperScript(const RelaunchHelperTiming &timing)
{
    // "#!" must stay the first characters of the text. The script exits with 2 for bad arguments,
    // 3 when the new bundle runs unconfirmed, else 0. It deletes the heartbeat file before
    // launching, so one left from an earlier start cannot pass for a confirmation.
    QString script = QStringLiteral(R"SCRIPT(#!/bin/bash
set -u
# Arguments: old process id, application path, previous bundle, heartbeat file.
if [ "$#" -ne 4 ]; then
  exit 2
fi
old_pid="$1"
target="$2"
previous="$3"
heartbeat="$4"
case "$target" in
  /?*) ;;
  *) exit 2 ;;
esac

# Whether a process other than this script runs from inside the bundle at "$1"
# (its program path, or the script an interpreter runs, lies in it).
runs_from() {
  local bundle="$1" line pid args
  while IFS= read -r line; do
    line="${line#"${line%%[![:space:]]*}"}"
    pid="${line%%[[:space:]]*}"
    args="${line#"$pid"}"
    args="${args#"${args%%[![:space:]]*}"}"
    if [ "$pid" = "$$" ]; then
      continue
    fi
    case "$args" in
      "$bundle"/*|*" $bundle"/*) return 0 ;;
    esac
  done < <(ps -A -o pid= -o args=)
  return 1
}

# An earlier attempt broke off between moving the bundles: bring the old one back.
if [ ! -e "$target" ] && [ -e "$previous" ]; then
  mv "$previous" "$target"
  open -n "$target"
  exit 0
fi

for ((i = 0; i < @EXIT_POLLS@; i++)); do
  kill -0 "$old_pid" 2>/dev/null || break
  sleep @EXIT_INTERVAL@
done

rm -f "$heartbeat"
open -n "$target"

# Launching only asks for a start; the new version proves it runs by the heartbeat.
for ((i = 0; i < @HEARTBEAT_POLLS@; i++)); do
  if [ -e "$heartbeat" ]; then
    exit 0
  fi
  sleep @HEARTBEAT_INTERVAL@
done
if [ -e "$heartbeat" ]; then
  exit 0
fi

if [ -e "$previous" ]; then
  if runs_from "$target"; then
    # It runs without having confirmed: removing it now would pull it from under itself.
    exit 3
  fi
  rm -rf "$target"
  mv "$previous" "$target"
  open -n "$target"
fi
exit 0
)SCRIPT");
    // The defaults allow about 100 x 0.1 = 10 s for the old process and 60 x 1 = 60 s for the
    // heartbeat. A count of 0 skips the loop, yet the heartbeat is still looked for once after it.
    script.replace(QLatin1String("@EXIT_POLLS@"), QString::number(qMax(0, timing.exitPolls)));
    script.replace(QLatin1String("@EXIT_INTERVAL@"), seconds(timing.exitIntervalSeconds));
    script.replace(QLatin1String("@HEARTBEAT_POLLS@"), QString::number(qMax(0, timing.heartbeatPolls)));
    script.replace(QLatin1String("@HEARTBEAT_INTERVAL@"), seconds(timing.heartbeatIntervalSeconds));
    return script;
}
