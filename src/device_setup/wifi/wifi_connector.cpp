/*
 * Joins the host to one Wi-Fi network with the platform's own command-line tool, then asks the
 * same tool which network is current. connect checks the request and picks a branch by platform;
 * the branches start their tools through run, which hands a command to the injected runner. A
 * non-zero exit code becomes a WifiConnectionException, and exceptions from the runner pass on to
 * the awaiting caller. confirmJoined comes last in each branch, so a task that completes normally
 * has read the requested name back. On Windows a profile file exists only around the netsh
 * commands and is gone before that polling starts.
 */
#include "device_setup/wifi/wifi_connector.h"

#include "device_setup/wifi/wifi_scan_parsers.h"
#include "device_setup/wifi/wifi_windows_profile.h"

#include <qcoro/qcorotimer.h>

namespace {

const QString kJoinFailed = QStringLiteral("连接失败，请确认密码、Wi-Fi 权限或系统网络设置后重试。");
const QString kNoInterface = QStringLiteral("未找到可用的 Wi-Fi 网络接口。");
constexpr std::chrono::milliseconds kListPortsTimeout{8000};
// Limits the join command alone. The readings that follow have their own kCommandTimeout each, so
// connect as a whole can take longer than this.
constexpr std::chrono::milliseconds kJoinTimeout{18000};
constexpr std::chrono::milliseconds kCommandTimeout{10000};

// Also catches a tool that could not be started, since that reads as exit code -1.
void expectSuccess(const WifiCommandResult &result, const QString &message = kJoinFailed)
{
    if (result.exitCode != 0)
        throw WifiConnectionException(message);
}

} // namespace

WifiConnector::~WifiConnector() = default;

// An empty writer or remover is replaced by its temporary-file default, so connectWindows can call
// both unchecked. The two belong together: the remover receives exactly the path the writer
// returned. The runner has no fallback and must be callable.
SystemWifiConnector::SystemWifiConnector(WifiSystemPlatform platform, WifiCommandRunner runner, ProfileWriter writer,
                                         ProfileRemover remover)
    : platform_(platform), runner_(std::move(runner)),
      writer_(writer ? std::move(writer) : ProfileWriter(writeTemporaryWifiProfile)),
      remover_(remover ? std::move(remover) : ProfileRemover(deleteTemporaryWifiProfile))
{
}

void SystemWifiConnector::setConfirmAttempts(int attempts, std::chrono::milliseconds interval)
{
    // At least one reading must happen. With 0 attempts the loop in confirmJoined would be skipped
    // and each join would end as failed.
    confirmAttempts_ = std::max(attempts, 1);
    confirmInterval_ = interval;
}

// Parameters of these coroutines are taken by value, so each frame owns its copies while it is
// suspended and does not depend on the caller's variables.
QCoro::Task<WifiCommandResult> SystemWifiConnector::run(QString program, QStringList arguments,
                                                        std::chrono::milliseconds timeout, QByteArray standardInput)
{
    auto running = runner_(WifiCommand{std::move(program), std::move(arguments), timeout, std::move(standardInput)});
    WifiCommandResult result = co_await running;
    co_return result;
}

QCoro::Task<> SystemWifiConnector::connect(WifiConnectionRequest request)
{
    // Runs before any tool starts, so a blank name or a missing password changes nothing on the
    // host.
    request.validate();
    switch (platform_) {
    case WifiSystemPlatform::macOS: {
        auto joining = connectMacOS(request);
        co_await joining;
        co_return;
    }
    case WifiSystemPlatform::linux: {
        auto joining = connectLinux(request);
        co_await joining;
        co_return;
    }
    case WifiSystemPlatform::windows: {
        auto joining = connectWindows(request);
        co_await joining;
        co_return;
    }
    case WifiSystemPlatform::other:
        break;
    }
    throw WifiConnectionException(QStringLiteral("当前平台暂不支持自动连接 Wi-Fi。"));
}

// Polls with a limited number of attempts. A non-zero exit, an unreadable output or another
// network's name counts as a miss and uses up one attempt, while an exception from the runner ends
// the polling at once. With the defaults of 5 attempts and 1 s, readings that each take just under
// 10 s add up to about 5 x 10 + 4 x 1 = 54 s.
QCoro::Task<> SystemWifiConnector::confirmJoined(QString ssid, QString program, QStringList arguments,
                                                  std::optional<QString> (*parse)(const QString &output))
{
    // A tool can exit 0 without the host having joined (a wrong password on some systems):
    // success is reported only once the requested network is the current one.
    for (int attempt = 0; attempt < confirmAttempts_; ++attempt) {
        // No pause before the first reading, so a join that is already visible returns
        // immediately; 5 attempts pause 4 times.
        if (attempt > 0) {
            auto pause = QCoro::sleepFor(confirmInterval_);
            co_await pause;
        }
        auto reading = run(program, arguments, kCommandTimeout);
        const WifiCommandResult result = co_await reading;
        const std::optional<QString> current =
            result.exitCode == 0 ? parse(result.standardOutput) : std::nullopt;
        if (current && *current == ssid)
            co_return;
    }
    throw WifiConnectionException(kJoinFailed);
}

QCoro::Task<> SystemWifiConnector::connectMacOS(WifiConnectionRequest request)
{
    auto listing = run(QStringLiteral("networksetup"), {QStringLiteral("-listallhardwareports")}, kListPortsTimeout);
    const WifiCommandResult ports = co_await listing;
    // A failed listing is reported as a missing interface, because the default message would blame
    // the password before any join was tried.
    expectSuccess(ports, kNoInterface);
    // The device name, such as en0, is needed twice: to join and later to read the current network
    // of that same device.
    const std::optional<QString> device = parseMacOSWifiDevice(ports.standardOutput);
    if (!device)
        throw WifiConnectionException(kNoInterface);
    // networksetup takes the password only as an argument; macOS offers no other way
    // through this tool.
    QStringList arguments{QStringLiteral("-setairportnetwork"), *device, request.ssid};
    // For an open network the password argument is left out altogether rather than passed as an
    // empty string.
    if (request.hasPassword())
        arguments << *request.password;
    auto joining = run(QStringLiteral("networksetup"), arguments, kJoinTimeout);
    const WifiCommandResult joiningResult = co_await joining;
    expectSuccess(joiningResult);
    auto confirming = confirmJoined(request.ssid, QStringLiteral("networksetup"),
                                    {QStringLiteral("-getairportnetwork"), *device}, parseMacOSCurrentNetwork);
    co_await confirming;
}

QCoro::Task<> SystemWifiConnector::connectLinux(WifiConnectionRequest request)
{
    // The password never goes into the argument list (any local user can read that):
    // with --ask, nmcli reads the secret it needs from standard input.
    QStringList arguments;
    QByteArray secret;
    if (request.hasPassword()) {
        arguments << QStringLiteral("--ask");
        // The line feed ends the answer, as the Enter key would at the prompt.
        secret = request.password->toUtf8() + '\n';
    }
    arguments << QStringLiteral("device") << QStringLiteral("wifi") << QStringLiteral("connect") << request.ssid;
    auto joining = run(QStringLiteral("nmcli"), arguments, kJoinTimeout, secret);
    const WifiCommandResult joiningResult = co_await joining;
    expectSuccess(joiningResult);
    // The field order must stay ACTIVE, SSID, because parseNmcliActiveSsid reads them by position.
    // "--rescan no" reads the list already known, so polling does not start a new radio scan each
    // time.
    auto confirming = confirmJoined(request.ssid, QStringLiteral("nmcli"),
                                    {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("ACTIVE,SSID"),
                                     QStringLiteral("dev"), QStringLiteral("wifi"), QStringLiteral("list"),
                                     QStringLiteral("--rescan"), QStringLiteral("no")},
                                    parseNmcliActiveSsid);
    co_await confirming;
}

QCoro::Task<> SystemWifiConnector::connectWindows(WifiConnectionRequest request)
{
    // Written outside the try block: if the writer throws, there is no path to remove and the
    // exception goes straight to the caller.
    const QString path = writer_(buildWindowsWifiProfile(request));
    // Holds the exception until the file is removed. Rethrowing it afterwards keeps its type, so a
    // time-out still reaches the caller as WifiCommandTimeoutException.
    std::exception_ptr failure;
    try {
        auto adding = run(QStringLiteral("netsh"),
                          {QStringLiteral("wlan"), QStringLiteral("add"), QStringLiteral("profile"),
                           QStringLiteral("filename=") + path, QStringLiteral("user=current")},
                          kCommandTimeout);
        const WifiCommandResult addingResult = co_await adding;
        expectSuccess(addingResult);
        // Must follow the add command: name= selects a stored profile and ssid= the network in it.
        // Both carry request.ssid, so the profile has to be stored under that very name.
        auto joining = run(QStringLiteral("netsh"),
                           {QStringLiteral("wlan"), QStringLiteral("connect"), QStringLiteral("name=") + request.ssid,
                            QStringLiteral("ssid=") + request.ssid},
                           kJoinTimeout);
        const WifiCommandResult joiningResult = co_await joining;
        expectSuccess(joiningResult);
    } catch (...) {
        failure = std::current_exception();
    }
    // The profile holds the password: it goes whatever happened.
    remover_(path);
    if (failure)
        std::rethrow_exception(failure);
    // Needs only the profile that netsh has stored, not the file, so it can run after the removal.
    auto confirming = confirmJoined(request.ssid, QStringLiteral("netsh"),
                                    {QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("interfaces")},
                                    parseNetshCurrentSsid);
    co_await confirming;
}
