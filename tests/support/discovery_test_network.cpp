/*
 * Builds a small private network for discovery tests out of Linux network namespaces and runs
 * helper processes at its far end. A test first starts itself again inside a fresh namespace,
 * where setting up the network is allowed. The set-up then creates a second namespace, kept alive
 * by a sleeping process, and joins the two with one virtual cable per subnet. Responders or a
 * counter are started over there once that is done, and their output lines are collected as
 * datagrams. Set-up steps return an error text, or nothing on success, and the destructors kill
 * what was started.
 */
#include "support/discovery_test_network.h"

#include "device_setup/discovery/ipv4_interfaces.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

#include <ctime>

namespace {

// Runs a setup command to its end; its error text on failure.
std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    // One condition covers a program that cannot start, one that runs over 10 seconds, a crash and
    // a non-zero exit code. An empty result means success, so callers can write "if (auto error =
    // run(...)) return error".
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + u' ' + arguments.join(u' ') + QStringLiteral(": ")
               + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return std::nullopt;
}

// Takes 0 to 32. Zero is handled apart because shifting a 32-bit value by 32 is undefined. For 22
// the shift is 10 bits, which gives 255.255.252.0.
QString netmaskOf(int prefixLength) { return intToIPv4(prefixLength == 0 ? 0 : ~quint32(0) << (32 - prefixLength)); }

} // namespace

namespace DiscoveryTestNamespace {

// Only the presence of the variable counts, not its value.
bool inside() { return qEnvironmentVariableIsSet(kInsideMarker); }

Outcome rerunInside(const QStringList &arguments)
{
    Outcome outcome;
    // A trial run with a harmless command tells "not possible here" apart from a failure of the
    // tests themselves. A missing unshare program also gives a non-zero result.
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")}) != 0) {
        outcome.reason = QStringLiteral("network namespaces cannot be created here (needs root and unshare -n)");
        return outcome;
    }
    outcome.available = true;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child sees this marker through inside(), which setUp demands before it touches any
    // interface.
    environment.insert(QString::fromLatin1(kInsideMarker), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("unshare"),
                  QStringList{QStringLiteral("-n"), QCoreApplication::applicationFilePath()} + arguments);
    // Waits without limit, since the child may run a whole test suite.
    process.waitForFinished(-1);
    // A crashed child has no meaningful exit code, so -1 stands for it and cannot pass for
    // success.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.output = QString::fromUtf8(process.readAll());
    return outcome;
}

} // namespace DiscoveryTestNamespace

DiscoveryFarProcess::DiscoveryFarProcess(std::unique_ptr<QProcess> process) : process_(std::move(process)) {}

// Waiting after the kill reaps the process before the QProcess object is destroyed.
DiscoveryFarProcess::~DiscoveryFarProcess()
{
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

// Adds whatever has arrived since the last call and returns everything received so far. A line cut
// off in the middle stays in pending_ until its end arrives with a later call.
QList<DiscoveryFarProcess::Datagram> DiscoveryFarProcess::received()
{
    pending_ += process_->readAllStandardOutput();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        const QStringList parts = line.split(u' ');
        // Skips the start-up line that startFar waited for but left in the buffer.
        if (parts.size() < 2 || parts.first() == QLatin1String("ready"))
            continue;
        // The first word is read as a number, the second is kept as it is, and the rest is joined
        // again because it may contain spaces: "12 a b c" gives 12, "a" and "b c".
        received_.append({parts.at(0).toLongLong(), parts.at(1), parts.mid(2).join(u' ')});
    }
    return received_;
}

// The holder is null when setUp refused to run. A namespace goes away once no process uses it, and
// its ends of the cables go with it.
DiscoveryTestNetwork::~DiscoveryTestNetwork()
{
    if (holder_ && holder_->state() != QProcess::NotRunning) {
        holder_->kill();
        holder_->waitForFinished(5000);
    }
}

QList<DiscoveryTestSubnet> DiscoveryTestNetwork::standardSubnets()
{
    return {
        {QStringLiteral("lan0"), QStringLiteral("10.31.1.1"), 24, QStringLiteral("10.31.1.254")},
        {QStringLiteral("lan1"), QStringLiteral("10.31.2.1"), 24, QStringLiteral("10.31.2.254")},
        {QStringLiteral("lan2"), QStringLiteral("10.32.0.1"), 22, QStringLiteral("10.32.3.254")},
        {QStringLiteral("lan3"), QStringLiteral("10.33.0.1"), 21, QStringLiteral("10.33.7.254")},
    };
}

// This clock does not jump when the system time is set. For example, 2 s and 500000999 ns give
// 2500000.
qint64 DiscoveryTestNetwork::monotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

QString DiscoveryTestNetwork::broadcastOf(const QString &address) const
{
    const quint32 value = ipv4ToInt(address).value_or(0);
    for (const DiscoveryTestSubnet &subnet : subnets_) {
        const quint32 mask = ipv4ToInt(netmaskOf(subnet.prefixLength)).value_or(0);
        if ((value & mask) == (ipv4ToInt(subnet.hostAddress).value_or(0) & mask))
            return intToIPv4(value | ~mask);
    }
    return QString();
}

std::optional<QString> DiscoveryTestNetwork::setUp(const QList<DiscoveryTestSubnet> &subnets)
{
    if (!DiscoveryTestNamespace::inside())
        return QStringLiteral("refusing to change the network outside a private namespace");
    subnets_ = subnets;
    const QString ip = QStringLiteral("ip");
    // The loopback interface of a new namespace starts out down.
    if (auto error = run(ip, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}))
        return error;
    // The sleeping process only keeps the far namespace in existence; its pid is the handle by
    // which nsenter finds it.
    holder_ = std::make_unique<QProcess>();
    holder_->start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sleep"), QStringLiteral("3600")});
    if (!holder_->waitForStarted(5000))
        return QStringLiteral("cannot start the far namespace");
    const QString pid = QString::number(holder_->processId());
    // unshare replaces itself with sleep once the namespace exists.
    QElapsedTimer waited;
    waited.start();
    // Until then the pid may still belong to this namespace, and the far steps would change the
    // near side.
    while (waited.elapsed() < 5000) {
        QProcess check;
        check.start(QStringLiteral("readlink"), {QStringLiteral("/proc/") + pid + QStringLiteral("/exe")});
        check.waitForFinished(2000);
        if (check.readAllStandardOutput().contains("sleep"))
            break;
        QThread::msleep(10);
    }
    const auto far = [&pid, &ip](QStringList arguments) {
        return run(QStringLiteral("nsenter"), QStringList{QStringLiteral("-t"), pid, QStringLiteral("-n"), ip} + arguments);
    };
    if (auto error = far({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}))
        return error;
    for (int index = 0; index < subnets.size(); ++index) {
        const DiscoveryTestSubnet &subnet = subnets.at(index);
        const QString farName = QStringLiteral("far%1").arg(index);
        // Both ends share one hardware address and do without ARP: every datagram goes
        // out at once, however many addresses a sweep touches.
        const QString mac = QStringLiteral("02:00:00:00:%1:01").arg(index + 1, 2, 16, QLatin1Char('0'));
        const QString prefix = QStringLiteral("/%1").arg(subnet.prefixLength);
        const quint32 mask = ipv4ToInt(netmaskOf(subnet.prefixLength)).value_or(0);
        const QString network = intToIPv4(ipv4ToInt(subnet.hostAddress).value_or(0) & mask) + prefix;
        // The order matters: the pair must exist before its far end can be moved, and the far
        // steps need that end in the other namespace. "brd +" makes ip work out the broadcast
        // address from the prefix.
        const QList<QStringList> near{
            {QStringLiteral("link"), QStringLiteral("add"), subnet.interfaceName, QStringLiteral("address"), mac,
             QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), farName,
             QStringLiteral("address"), mac},
            {QStringLiteral("link"), QStringLiteral("set"), farName, QStringLiteral("netns"), pid},
            {QStringLiteral("addr"), QStringLiteral("add"), subnet.hostAddress + prefix, QStringLiteral("brd"),
             QStringLiteral("+"), QStringLiteral("dev"), subnet.interfaceName},
            {QStringLiteral("link"), QStringLiteral("set"), subnet.interfaceName, QStringLiteral("arp"),
             QStringLiteral("off"), QStringLiteral("up")},
        };
        for (const QStringList &step : near)
            if (auto error = run(ip, step))
                return error;
        // Done after the move, because an interface loses its addresses when it changes namespace.
        // Both routes go into the same table, where the /32 wins over the wider subnet route as
        // the more specific one.
        const QList<QStringList> farSteps{
            {QStringLiteral("addr"), QStringLiteral("add"), subnet.farAddress + prefix, QStringLiteral("brd"),
             QStringLiteral("+"), QStringLiteral("dev"), farName},
            {QStringLiteral("link"), QStringLiteral("set"), farName, QStringLiteral("arp"), QStringLiteral("off"),
             QStringLiteral("up")},
            // Every address of the subnet is local over there...
            {QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("local"), network, QStringLiteral("dev"),
             QStringLiteral("lo"), QStringLiteral("table"), QStringLiteral("local")},
            // ...except the scanner's own, which is reached over the link.
            {QStringLiteral("route"), QStringLiteral("add"), subnet.hostAddress + QStringLiteral("/32"),
             QStringLiteral("dev"), farName, QStringLiteral("table"), QStringLiteral("local")},
        };
        for (const QStringList &step : farSteps)
            if (auto error = far(step))
                return error;
    }
    return std::nullopt;
}

// Needs a successful setUp, since it uses the holder's pid. Error output goes straight to the
// test's own, which keeps standard output for the lines that received() parses.
std::unique_ptr<DiscoveryFarProcess> DiscoveryTestNetwork::startFar(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral("nsenter"),
                   QStringList{QStringLiteral("-t"), QString::number(holder_->processId()), QStringLiteral("-n"),
                               QStringLiteral(DISCOVERY_RESPONDER_PATH)}
                       + arguments);
    process->waitForStarted(5000);
    // Listening once it says so.
    QElapsedTimer waited;
    waited.start();
    // Checks for a full line without taking it out. The wait also ends when the process exits or
    // after 10 seconds.
    while (!process->canReadLine() && process->state() == QProcess::Running && waited.elapsed() < 10000)
        process->waitForReadyRead(100);
    return std::make_unique<DiscoveryFarProcess>(std::move(process));
}

std::unique_ptr<DiscoveryFarProcess> DiscoveryTestNetwork::startResponders(const QList<DiscoveryTestResponder> &devices,
                                                                           const QString &probe, int port)
{
    // Each device adds exactly three arguments: address, broadcast address and reply. An empty
    // broadcast address is still passed, so the groups stay aligned.
    QStringList arguments{QStringLiteral("answer"), QString::number(port), probe};
    for (const DiscoveryTestResponder &device : devices)
        arguments << device.address << broadcastOf(device.address) << device.reply;
    return startFar(arguments);
}

std::unique_ptr<DiscoveryFarProcess> DiscoveryTestNetwork::startCounter(int port)
{
    return startFar({QStringLiteral("count"), QString::number(port)});
}
