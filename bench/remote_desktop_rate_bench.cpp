// Full-screen Raw updates of a 1920 × 1080 screen from TigerVNC's Xvnc on loopback,
// decoded by RfbClient: the bytes it decodes per second of its own thread's CPU time
// (reading the socket, placing the pixels, making each picture), against memcpy of
// the same number of bytes of the same frames in the same run. The screen changes
// whole all the time (the root window alternates two colours), so every update is
// the full screen in Raw. A relay on another thread counts the bytes the server sends.

#include "fixtures/vnc_servers/vnc_server_process.h"
#include "workbench/remote_desktop/rfb_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMeasuredFrames = 240;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Relays one loopback connection to the VNC server and counts what the server sends.
class CountingRelay {
public:
    explicit CountingRelay(quint16 serverPort) : serverPort_(serverPort)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~CountingRelay()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }
    qint64 serverBytes() const { return serverBytes_.load(); }

private:
    void run()
    {
        const int client = ::accept(listener_, nullptr, nullptr);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(serverPort_);
        ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address);
        std::vector<char> buffer(1 << 20);
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (!stop_) {
            if (::poll(fds, 2, 100) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
                if (got <= 0) {
                    stop_ = true;
                    break;
                }
                const int to = fds[1 - i].fd;
                for (ssize_t sent = 0; sent < got;) {
                    const ssize_t written = ::write(to, buffer.data() + sent, size_t(got - sent));
                    if (written <= 0)
                        break;
                    sent += written;
                }
                if (i == 1)
                    serverBytes_ += got;
            }
        }
        ::close(client);
        ::close(server);
    }

    quint16 serverPort_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> serverBytes_{0};
};

// Blocks until events arrive (at least every 200 ms, so limits are checked); the
// two-argument processEvents never waits, and spinning would be measured as the
// client's CPU time.
void waitForEvents() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    VncServerProcess::Options options;
    options.kind = VncServerProcess::Kind::Xvnc;
    options.screen = QSize(kWidth, kHeight);
    options.clients = {{QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("while :; do xsetroot -solid '#c03030'; xsetroot -solid '#3050c0'; done")}};
    const QString unavailable = VncServerProcess::unavailableReason(options);
    if (!unavailable.isEmpty()) {
        std::fprintf(stderr, "cannot run: %s\n", qPrintable(unavailable));
        return 1;
    }
    VncServerProcess server;
    QString error;
    if (!server.start(options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    CountingRelay relay(server.port());
    RfbClient client(QString(), relay.port());
    int frames = 0;
    QObject::connect(&client, &RfbClient::changed, [&] {
        if (client.hasFrame())
            ++frames;
    });
    client.connect();
    QTimer tick;
    tick.start(200);
    QElapsedTimer limit;
    limit.start();
    // Warm up: the first few pictures (allocations, the first full update).
    while (frames < 5 && client.state() != RfbConnectionState::Failed && limit.elapsed() < 30000)
        waitForEvents();
    if (frames < 5) {
        std::fprintf(stderr, "no pictures from Xvnc: %s\n", qPrintable(client.errorMessage()));
        return 1;
    }

    // Measured from one picture to another: no bytes of a further update are in
    // flight then, as the client asks for it only after making the picture.
    const int startFrame = frames;
    while (frames == startFrame)
        waitForEvents();
    const qint64 startBytes = relay.serverBytes();
    const double startCpu = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const int firstFrame = frames;
    while (frames < firstFrame + kMeasuredFrames && client.state() == RfbConnectionState::Connected
           && wall.elapsed() < 60000)
        waitForEvents();
    const double cpuSeconds = threadCpuSeconds() - startCpu;
    const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    const qint64 decodedBytes = relay.serverBytes() - startBytes;
    const int measuredFrames = frames - firstFrame;
    if (client.state() != RfbConnectionState::Connected || measuredFrames <= 0) {
        std::fprintf(stderr, "the connection ended: %s\n", qPrintable(client.errorMessage()));
        return 1;
    }

    // memcpy of the same number of bytes of the same frames. The frames of the run
    // were distinct memory that came in cold, so the copy rotates through copies of
    // the last frame larger together than the processor's caches.
    const QImage frame = client.frame();
    const size_t frameBytes = size_t(frame.sizeInBytes());
    constexpr int kCopies = 8;
    std::vector<std::vector<uchar>> sources(kCopies), targets(kCopies);
    for (int i = 0; i < kCopies; ++i) {
        sources[size_t(i)].assign(frame.constBits(), frame.constBits() + frameBytes);
        targets[size_t(i)].assign(frameBytes, 0);
    }
    const double copyStart = threadCpuSeconds();
    qint64 copied = 0;
    for (int i = 0; copied < decodedBytes; ++i) {
        std::memcpy(targets[size_t(i % kCopies)].data(), sources[size_t((i + 3) % kCopies)].data(), frameBytes);
        copied += qint64(frameBytes);
    }
    const double copySeconds = threadCpuSeconds() - copyStart;
    volatile uchar sink = targets[0][frameBytes / 2];
    (void)sink;

    const double decodeRate = double(decodedBytes) / cpuSeconds;
    const double copyRate = double(copied) / copySeconds;
    std::printf("frames: %d full-screen updates of %dx%d in %.2f s (%.1f per second, %.0f MB/s on the wire)\n",
                measuredFrames, kWidth, kHeight, wallSeconds, measuredFrames / wallSeconds,
                double(decodedBytes) / wallSeconds / 1e6);
    std::printf("client thread: %.3f s CPU for %.1f MB: %.0f MB/s decoded\n", cpuSeconds, double(decodedBytes) / 1e6,
                decodeRate / 1e6);
    std::printf("memcpy of the same frames: %.0f MB/s\n", copyRate / 1e6);
    std::printf("raw decode rate / memcpy rate: %.2f (bar 0.30)\n", decodeRate / copyRate);
    return 0;
}
