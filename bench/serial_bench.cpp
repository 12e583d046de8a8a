// Bytes per second read through a pseudo-terminal pair by the serial service, against a
// plain read() loop on the same kind of pair in the same run; and the event loop's longest
// stall while the service reads 1 MB/s. The last line is the throughput ratio.
#include "device_tools/serial/lib_serial_device_service.h"
#include "fixtures/serial_pty/termios_serial_port_api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// Feeds bytes from a writer thread into the master end of a pseudo-terminal and counts what comes
// out at the slave end. Three measurements run one after the other, each with a pair and writer of
// its own: a plain read loop, the service at full speed, and the service at a paced rate with a
// timer watching the event loop. Work of the service is awaited through spin, which keeps events
// flowing on the main thread. The service runs open and listen before the writer starts, then join
// the writer before closing.
constexpr qint64 kBytes = 32 * 1024 * 1024;

// Tests done() between event passes of about 5 ms at most, and returns at once if it already
// holds. There is no time limit.
template<typename Predicate>
void spin(Predicate done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The caller must join the returned thread before it is destroyed, and keep fd open until then. A
// zero pause writes as fast as the terminal accepts.
std::thread writer(int fd, qint64 total, int chunk, std::chrono::microseconds pause)
{
    return std::thread([fd, total, chunk, pause] {
        QByteArray block(chunk, 'x');
        qint64 sent = 0;
        while (sent < total) {
            // The last write is cut to what remains, and a partial write advances only by the
            // bytes accepted, so exactly total bytes are sent.
            const ssize_t n = ::write(fd, block.constData(), std::size_t(std::min<qint64>(chunk, total - sent)));
            if (n > 0)
                sent += n;
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
        }
    });
}

double plainReadBytesPerSecond()
{
    PtyPair pty;
    // O_NOCTTY keeps the pseudo-terminal from becoming the process's controlling terminal.
    const int fd = ::open(pty.slavePath().constData(), O_RDWR | O_NOCTTY);
    QElapsedTimer timer;
    timer.start();
    auto feeding = writer(pty.masterFd(), kBytes, 4096, {});
    qint64 received = 0;
    char buffer[4096];
    while (received < kBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            received += n;
    }
    // Taken before the join, so winding down the writer thread is not counted.
    const double seconds = timer.nsecsElapsed() / 1e9;
    feeding.join();
    ::close(fd);
    // Bytes per second; main divides by 1e6. 33,554,432 bytes in 0.5 s print as 67.1 MB/s.
    return kBytes / seconds;
}

std::shared_ptr<SerialConnection> openService(LibSerialDeviceService &service, const PtyPair &pty)
{
    std::shared_ptr<SerialConnection> connection;
    SerialConnectionOptions options{QString::fromUtf8(pty.slavePath())};
    // out refers to a local of openService. That is valid because spin holds this function until
    // the coroutine has assigned it; the options are copied into the coroutine frame.
    auto opening = [](LibSerialDeviceService &s, SerialConnectionOptions o,
                      std::shared_ptr<SerialConnection> &out) -> QCoro::Task<> {
        auto task = s.open(o);
        out = co_await task;
    };
    opening(service, options, connection);
    spin([&] { return bool(connection); });
    return connection;
}

// Turns the asynchronous close into a blocking call. The coroutine holds its own reference to the
// connection, and closed stays valid because spin waits in this frame.
void closeService(const std::shared_ptr<SerialConnection> &connection)
{
    bool closed = false;
    auto closing = [](std::shared_ptr<SerialConnection> c, bool &done) -> QCoro::Task<> {
        auto task = c->close();
        co_await task;
        done = true;
    };
    closing(connection, closed);
    spin([&] { return closed; });
}

// Opens the service on the pty and adds every byte it receives to received.
std::shared_ptr<SerialConnection> openCounting(LibSerialDeviceService &service, const PtyPair &pty, qint64 &received)
{
    auto connection = openService(service, pty);
    // Connected before listen() so that no chunk arrives without a receiver. received is captured
    // by reference, so the caller's counter must outlive the connection's signals.
    QObject::connect(connection->input(), &SerialInputStream::received,
                     [&received](const QByteArray &chunk) { received += chunk.size(); });
    connection->input()->listen();
    return connection;
}

double serviceReadBytesPerSecond(LibSerialDeviceService &service)
{
    PtyPair pty;
    qint64 received = 0;
    auto connection = openCounting(service, pty, received);
    QElapsedTimer timer;
    // Started after the connection is open, so only the transfer is timed.
    timer.start();
    auto feeding = writer(pty.masterFd(), kBytes, 4096, {});
    spin([&] { return received >= kBytes; });
    const double seconds = timer.nsecsElapsed() / 1e9;
    feeding.join();
    closeService(connection);
    return kBytes / seconds;
}

// The longest gap between 1 ms timer ticks beyond the tick itself, while the service
// reads about 1 MB/s for two seconds.
double longestStallMs(LibSerialDeviceService &service)
{
    PtyPair pty;
    qint64 received = 0;
    auto connection = openCounting(service, pty, received);
    // 2,000,000 bytes in writes of 1000 with a sleep of at least 1 ms after each: 2000 writes, so
    // at least two seconds and at most about 1 MB/s.
    const qint64 total = 2 * 1000 * 1000;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // A blocked event loop delays the tick, so the largest distance between two ticks shows the
    // longest block.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    tick.start(1);
    auto feeding = writer(pty.masterFd(), total, 1000, std::chrono::microseconds(1000));
    spin([&] { return received >= total; });
    tick.stop();
    feeding.join();
    closeService(connection);
    // The expected 1 ms is subtracted: a worst gap of 3.5 ms reports 2.5 ms, and gaps under 1 ms
    // report 0.
    return std::max(0.0, worst / 1e6 - 1.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LibSerialDeviceService service(termiosSerialPortApi());
    const double plain = plainReadBytesPerSecond();
    const double viaService = serviceReadBytesPerSecond(service);
    const double stall = longestStallMs(service);
    std::printf("plain read() loop: %.1f MB/s\n", plain / 1e6);
    std::printf("serial service (event-driven reader): %.1f MB/s\n", viaService / 1e6);
    std::printf("longest event-loop stall while reading 1 MB/s: %.2f ms (bar < 10 ms)\n", stall);
    std::printf("service/plain read throughput ratio (bar >= 0.8): %.3f\n", viaService / plain);
    return 0;
}
