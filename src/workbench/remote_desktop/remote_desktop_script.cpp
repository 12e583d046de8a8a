/*
 * Builds the bash script that puts x11vnc on a device and the byte stream that feeds it to the
 * shell. text() fills the placeholders of a fixed body and puts two password reads in front;
 * standardInput() takes that text apart again so that each read is followed by its encoded
 * password. On the device the script installs what is missing, then tries each display with each
 * cookie, first as the user and then as root. The first attempt that leaves an x11vnc process and
 * an open port ends it.
 */
#include "workbench/remote_desktop/remote_desktop_script.h"

#include "common/shell_quote.h"

namespace {

// Each read takes the line that directly follows it on the shell's input.
const QString kSudoPasswordRead = QStringLiteral("IFS= read -r ODRD_SUDO_B64\n");
// The newline belongs to the constant: standardInput() puts the encoded password straight behind
// it, and the length counts when both read lines are cut off the front of text().
const QString kVncPasswordRead = QStringLiteral("IFS= read -r ODRD_VNC_B64\n");

// The body is one function, parsed whole before it runs, and runs with its standard
// input on /dev/null: no command it starts can eat the rest of the script. Passwords
// stay in unexported variables and reach sudo and the password file through printf,
// a builtin, so no process shows them in its arguments or environment.
const char *const kBody = R"ODRD(odrd_main() {
  ODRD_SUDO_PW=$(printf '%s' "$ODRD_SUDO_B64" | base64 -d)
  ODRD_VNC_PW=$(printf '%s' "$ODRD_VNC_B64" | base64 -d)
  unset ODRD_SUDO_B64 ODRD_VNC_B64
  odrd_sudo() { printf '%s\n' "$ODRD_SUDO_PW" | sudo -S -p "" "$@"; }
  echo ODRD:connecting
  # A log left by another user cannot be written: a redirection to it would skip the
  # command itself. Such a run logs to a fresh private file instead.
  rd_log=/tmp/orvexdeck-rd.log
  vnc_log=/tmp/orvexdeck-x11vnc.log
  { : >>"$rd_log"; } 2>/dev/null || rd_log=$(mktemp /tmp/orvexdeck-rd.XXXXXXXX)
  { : >>"$vnc_log"; } 2>/dev/null || vnc_log=$(mktemp /tmp/orvexdeck-x11vnc.XXXXXXXX)
  if ! command -v x11vnc >/dev/null 2>&1 || ! command -v netstat >/dev/null 2>&1; then
    echo ODRD:installing
    if odrd_sudo apt-get @PROXY@ update -y >"$rd_log" 2>&1 &&
       odrd_sudo apt-get @PROXY@ install -y x11vnc net-tools >>"$rd_log" 2>&1; then
      :
    else
      echo ODRD:diag
      tail -n 12 "$rd_log" || true
      echo ODRD:enddiag
      exit 1
    fi
  fi
  echo ODRD:starting
  shopt -s nullglob
  displays=()
  for f in @SOCKETS@/X*; do displays+=(":${f##*/X}"); done
  if [ ${#displays[@]} -eq 0 ]; then displays=(@DISPLAY@); fi
  cookies=("$HOME/.Xauthority")
  for f in "$HOME"/.nx/*/authority "$HOME"/.nx/*/*/authority; do cookies+=("$f"); done
  while IFS= read -r f; do cookies+=("$f"); done < <(odrd_sudo find /run /var/run /var/lib/lightdm /home /root \
      -maxdepth 6 \( -name Xauthority -o -name .Xauthority -o -name authority \) 2>/dev/null | head -n 16 || true)
  cookies+=(__GUESS__)
  ODRD_PWFILE=$(umask 077; mktemp /tmp/orvexdeck-vnc.XXXXXXXX)
  trap 'rm -f "$ODRD_PWFILE"' EXIT
  printf '%s\n' "$ODRD_VNC_PW" >"$ODRD_PWFILE"
  odrd_attempt() {
    pkill -x x11vnc >/dev/null 2>&1 || true
    odrd_sudo pkill -x x11vnc >/dev/null 2>&1 || true
    sleep 1
    : >"$vnc_log"
    if [ "$3" = __GUESS__ ]; then auth=(-auth guess); else auth=(-auth "$3"); fi
    args=(-display "$2" "${auth[@]}" -rfbport @PORT@ -passwdfile "$ODRD_PWFILE" -localhost -forever -shared -bg)
    if [ "$1" = root ]; then
      odrd_sudo setsid x11vnc "${args[@]}" >>"$vnc_log" 2>&1 || true
    else
      XAUTHORITY="$3" setsid x11vnc "${args[@]}" >>"$vnc_log" 2>&1 || true
    fi
    sleep 2
    grep -qx x11vnc /proc/[0-9]*/comm 2>/dev/null || return 1
    (exec 3<>/dev/tcp/127.0.0.1/@PORT@) 2>/dev/null || return 1
  }
  for mode in user root; do
    for display in "${displays[@]}"; do
      for cookie in "${cookies[@]}"; do
        if odrd_attempt "$mode" "$display" "$cookie"; then
          echo ODRD:ready
          exit 0
        fi
      done
    done
  done
  echo ODRD:diag
  tail -n 6 "$vnc_log" || true
  echo "[displays: ${displays[*]}]"
  echo "[auth tried: ${cookies[*]}]"
  echo ODRD:enddiag
  exit 1
}
odrd_main </dev/null
)ODRD";

} // namespace

QString RemoteDesktopScript::aptProxyOptions() const
{
    // An empty result leaves just an extra space in the apt-get lines, which the shell ignores.
    if (proxyPort <= 0)
        return {};
    const QString proxy = QStringLiteral("http://127.0.0.1:%1").arg(proxyPort);
    return QStringLiteral("-o Acquire::http::Proxy=%1 -o Acquire::https::Proxy=%1"
                          " -o Acquire::http::Pipeline-Depth=0 -o Acquire::ForceIPv4=true")
        .arg(proxy);
}

QString RemoteDesktopScript::text() const
{
    QString body = QString::fromUtf8(kBody);
    body.replace(QLatin1String("@PROXY@"), aptProxyOptions());
    // Only the folder is quoted; the /X* behind it in the body stays bare, or the glob would not
    // expand.
    body.replace(QLatin1String("@SOCKETS@"), shellQuote(socketDirectory));
    body.replace(QLatin1String("@DISPLAY@"), shellQuote(fallbackDisplay));
    // Replaces each occurrence, so the port x11vnc is started on is also the one the /dev/tcp
    // probe tests.
    body.replace(QLatin1String("@PORT@"), QString::number(vncPort));
    return kSudoPasswordRead + kVncPasswordRead + body;
}

QByteArray RemoteDesktopScript::standardInput(const QString &sudoPassword, const QString &vncPassword) const
{
    const QString script = text();
    // The newline after the password is required even when the password is empty: read then takes
    // an empty line instead of the next line of the script.
    QByteArray input = kSudoPasswordRead.toUtf8() + sudoPassword.toUtf8().toBase64() + '\n';
    input += kVncPasswordRead.toUtf8() + vncPassword.toUtf8().toBase64() + '\n';
    // Drops the 27 and 26 characters of the two read lines, which are already in the input, so the
    // rest begins at "odrd_main() {". This relies on text() starting with exactly those two lines.
    input += script.mid(kSudoPasswordRead.size() + kVncPasswordRead.size()).toUtf8();
    return input;
}
