/*
 * Carries out the robot's system changes as shell commands over one SSH login. Reading runs the
 * info script and parses its output; the changing steps check their command through
 * dovrelRequire(), which turns a failed run into DovrelSystemCommandFailed. Text from the user
 * reaches a command quoted, in Base64 or on standard input, so its characters are not read as
 * shell syntax. The hotspot password setting is shared with whoever made the service and is read
 * anew for each Wi-Fi switch.
 */
#include "dovrel/dovrel_system_service.h"

#include "dovrel/dovrel_wifi_conf.h"

#include "common/shell_quote.h"

namespace {

QString dovrelBase64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// The exception carries the step's name and the robot's own output, which is the only trace of the
// cause.
void dovrelRequire(const SshShellRun &run, const char *step)
{
    if (!run.succeeded())
        throw DovrelSystemCommandFailed(std::string(step) + " failed on the robot: " + run.output.toStdString());
}

QString dovrelVerb(DovrelServiceAction action)
{
    switch (action) {
    case DovrelServiceAction::start: return QStringLiteral("start");
    case DovrelServiceAction::stop: return QStringLiteral("stop");
    case DovrelServiceAction::restart: return QStringLiteral("restart");
    }
    return {};
}

} // namespace

// A null setting is replaced by a default one, so applyWifiMode() can use the pointer without a
// check.
DovrelSystemService::DovrelSystemService(SshShellLogin login, std::shared_ptr<DovrelHotspotPasswordSetting> hotspotPassword)
    : shell_(std::move(login)),
      hotspotPassword_(hotspotPassword ? std::move(hotspotPassword) : std::make_shared<DovrelHotspotPasswordSetting>())
{
}

QCoro::Task<DovrelSystemInfo> DovrelSystemService::fetch()
{
    auto running = shell_.run(dovrelSystemInfoScript());
    const SshShellRun run = co_await running;
    co_return DovrelSystemInfo::parse(run.output);
}

// Works in three stages: write the configuration to a temporary file as the login user, install it
// with raised rights and restart the Wi-Fi service, then clean up. A failure in the first stage
// throws before the later ones begin.
QCoro::Task<> DovrelSystemService::applyWifiMode(DovrelWifiMode mode, QString staSsid, QString staPassword)
{
    const std::shared_ptr<DovrelHotspotPasswordSetting> setting = hotspotPassword_;
    auto reading = setting->read();
    const QString hotspotPassword = co_await reading;
    // The passwords travel on standard input into a file only the login can read.
    auto writing = shell_.runWithInput(
        QStringLiteral("umask 077; t=$(mktemp /tmp/orvexdeck_wifi_conf.XXXXXX) || exit 1; "
                       "cat > \"$t\" || { rm -f \"$t\"; exit 1; }; echo \"$t\""),
        dovrelWifiConf(mode, staSsid, staPassword, hotspotPassword).toUtf8());
    const SshShellRun written = co_await writing;
    dovrelRequire(written, "writing the Wi-Fi configuration");
    // The reply goes into a privileged command and into rm -f, so it must be a single line with
    // the expected path prefix; anything else stops the switch here.
    const QString temporary = written.output.trimmed();
    if (!temporary.startsWith(QStringLiteral("/tmp/orvexdeck_wifi_conf.")) || temporary.contains(u'\n'))
        throw DovrelSystemCommandFailed("the robot gave no temporary file");
    const QString quoted = shellQuote(temporary);
    // C++ allows no co_await inside a catch block, so the exception is stored, the cleanup is
    // awaited after it, and the failure is thrown again at the end.
    std::exception_ptr failure;
    try {
        // The parts are joined by &&: the file is copied only if the Python step succeeded, and
        // the service restarts only after the copy. The path is quoted once for this command, and
        // the whole is quoted again for bash -c.
        const QString install = QStringLiteral("python3 -c \"$(echo ") + dovrelBase64(dovrelApPasswordFiller())
                                + QStringLiteral(" | base64 -d)\" ") + quoted
                                + QStringLiteral(" && mkdir -p /etc/wifi && cp ") + quoted
                                + QStringLiteral(" /etc/wifi/wifi_conf.py && systemctl restart wifi.service");
        auto installing = shell_.runPrivileged(QStringLiteral("bash -c ") + shellQuote(install));
        dovrelRequire(co_await installing, "installing the Wi-Fi configuration");
    } catch (...) {
        failure = std::current_exception();
    }
    // The toolbox keeps a copy of what was installed; the temporary file goes in every case.
    const QString toolbox = QStringLiteral("/home/") + login().username + QStringLiteral("/kelvador-toolbox/wifi_conf.py");
    // The semicolon makes a failed toolbox copy harmless: rm runs regardless, and its result is
    // the one checked below.
    const QString cleanup = failure ? QStringLiteral("rm -f ") + quoted
                                    : QStringLiteral("cp ") + quoted + u' ' + shellQuote(toolbox)
                                          + QStringLiteral(" 2>/dev/null; rm -f ") + quoted;
    auto removing = shell_.run(cleanup);
    const SshShellRun removed = co_await removing;
    if (failure)
        std::rethrow_exception(failure);
    dovrelRequire(removed, "removing the temporary Wi-Fi configuration");
}

QCoro::Task<> DovrelSystemService::setServiceState(QString unit, DovrelServiceAction action)
{
    auto running = shell_.runPrivileged(QStringLiteral("systemctl ") + dovrelVerb(action) + u' ' + shellQuote(unit));
    dovrelRequire(co_await running, "switching the service");
}

// Builds a Python program that sets one KEY='value' line in the type file, replacing the first
// matching line or appending one. Single quotes are removed from the value because they would end
// the quoting: it's becomes 'its'. The new text goes to a temporary file in the same directory,
// which gets the old file's mode and then replaces it in one rename, so a failed write leaves the
// old file whole.
QString DovrelSystemService::typeFileScript(const QString &key, const QString &value)
{
    return QStringLiteral(R"PY(import base64, os, re, tempfile
f = os.path.expanduser('~/Dovrel/.typerc')
k = base64.b64decode('%1').decode()
v = base64.b64decode('%2').decode().replace(chr(39), '')
try:
    lines = open(f).read().splitlines()
    mode = os.stat(f).st_mode & 0o7777
except FileNotFoundError:
    lines = []
    mode = 0o644
pat = re.compile(r'^\s*' + re.escape(k) + r'=')
newline = k + chr(61) + chr(39) + v + chr(39)
out = []
found = False
for ln in lines:
    if pat.match(ln) and not found:
        out.append(newline)
        found = True
    else:
        out.append(ln)
if not found:
    out.append(newline)
fd, tmp = tempfile.mkstemp(dir=os.path.dirname(f), prefix='.typerc.')
try:
    with os.fdopen(fd, 'w') as w:
        w.write(chr(10).join(out) + chr(10))
        w.flush()
        os.fsync(w.fileno())
    os.chmod(tmp, mode)
    os.replace(tmp, f)
except BaseException:
    os.unlink(tmp)
    raise
)PY")
        .arg(dovrelBase64(key), dovrelBase64(value));
}

QCoro::Task<> DovrelSystemService::setConfig(QString key, QString value)
{
    // Base64 has no quotes or spaces, so the script can follow echo bare. The pipe's exit status
    // is that of python3, which is how an error in the script reaches dovrelRequire().
    auto running = shell_.run(QStringLiteral("echo ") + dovrelBase64(typeFileScript(key, value))
                              + QStringLiteral(" | base64 -d | python3"));
    dovrelRequire(co_await running, "writing the type file");
}

// Takes the shared pointer by value: the coroutine's frame then owns the service until the shell
// has closed, even when the caller drops its own pointer and does not await.
QCoro::Task<> DovrelSystemService::dispose(std::shared_ptr<DovrelSystemService> service)
{
    auto closing = service->shell_.close();
    co_await closing;
}
