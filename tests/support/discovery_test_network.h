#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A private network for discovery tests and benchmarks, so no datagram ever reaches the
// machine's real interfaces. The process re-runs itself under `unshare -n`; inside, each
// test subnet is a veth pair from this namespace ("lanN", the scanner's side) to a far
// namespace that stands for the LAN, where every address of the subnet is local, so one
// counter sees every datagram sent into it and responders can sit on any address.
namespace DiscoveryTestNamespace {

// Set in the re-run process.
inline constexpr auto kInsideMarker = "ORVEXDECK_DISCOVERY_NETNS";

bool inside();

struct Outcome {
    bool available = false; // false: namespaces cannot be made here (reason says why)
    QString reason;
    int exitCode = -1;
    QString output;
};

// Runs this executable again, with arguments, inside a new network namespace.
Outcome rerunInside(const QStringList &arguments);

} // namespace DiscoveryTestNamespace

struct DiscoveryTestSubnet {
    QString interfaceName; // the scanner's side
    QString hostAddress;   // the scanner's address on it
    int prefixLength = 24;
    QString farAddress;    // an address of the far side, not the scanner's
};

// One responder process (or the counter) on the far side.
class DiscoveryFarProcess {
public:
    explicit DiscoveryFarProcess(std::unique_ptr<QProcess> process);
    ~DiscoveryFarProcess();

    struct Datagram {
        qint64 microseconds = 0; // monotonic clock
        QString destination;
        QString payload;
    };
    // The datagrams received so far.
    QList<Datagram> received();
    QProcess &process() { return *process_; }

private:
    std::unique_ptr<QProcess> process_;
    QByteArray pending_;
    QList<Datagram> received_;
};

struct DiscoveryTestResponder {
    QString address;
    QString reply;
};

class DiscoveryTestNetwork {
public:
    DiscoveryTestNetwork() = default;
    ~DiscoveryTestNetwork();

    // The two /24 and the /22 subnets the tests use, and a /21 too large to sweep.
    static QList<DiscoveryTestSubnet> standardSubnets();

    // Builds the network; an error text when a step failed.
    std::optional<QString> setUp(const QList<DiscoveryTestSubnet> &subnets);

    // Starts one responder process answering probe for the devices given.
    std::unique_ptr<DiscoveryFarProcess> startResponders(const QList<DiscoveryTestResponder> &devices,
                                                         const QString &probe = QStringLiteral("PELMA_NET_DISCOVER"),
                                                         int port = 9027);
    // Starts the counter of every datagram sent to the port.
    std::unique_ptr<DiscoveryFarProcess> startCounter(int port = 9027);

    // The subnet broadcast address of an address on one of the subnets.
    QString broadcastOf(const QString &address) const;

    static qint64 monotonicMicroseconds();

private:
    std::unique_ptr<DiscoveryFarProcess> startFar(const QStringList &arguments);

    QList<DiscoveryTestSubnet> subnets_;
    std::unique_ptr<QProcess> holder_; // keeps the far namespace alive
};
