#include "device_tools/serial/termios_serial_port_api.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct TermiosPort {
    QByteArray path;
    int fd = -1;
};

constexpr int kFail = -2; // the library's "operating system failure"

TermiosPort *portOf(SerialPortHandle handle) { return static_cast<TermiosPort *>(handle); }

speed_t speedFor(int rate)
{
    switch (rate) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    case 1500000: return B1500000;
    case 2000000: return B2000000;
    default: return B0;
    }
}

int rateOf(speed_t speed)
{
    for (int rate : {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600, 1500000, 2000000})
        if (speedFor(rate) == speed)
            return rate;
    return 0;
}

int setLine(int fd, int bit, int value)
{
    if (value < 0)
        return 0;
    return ioctl(fd, value ? TIOCMBIS : TIOCMBIC, &bit) == 0 ? 0 : kFail;
}

int readConfig(SerialPortHandle handle, SerialPortConfig &config)
{
    termios tio{};
    if (tcgetattr(portOf(handle)->fd, &tio) != 0)
        return kFail;
    config.baudRate = rateOf(cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5: config.dataBits = 5; break;
    case CS6: config.dataBits = 6; break;
    case CS7: config.dataBits = 7; break;
    default: config.dataBits = 8; break;
    }
    config.parity = !(tio.c_cflag & PARENB) ? 0 : (tio.c_cflag & PARODD) ? 1 : 2;
    config.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    int lines = 0;
    if (ioctl(portOf(handle)->fd, TIOCMGET, &lines) == 0) {
        config.dtr = (lines & TIOCM_DTR) ? 1 : 0;
        config.rts = (lines & TIOCM_RTS) ? 1 : 0;
    }
    return 0;
}

int applyConfig(SerialPortHandle handle, const SerialPortConfig &config)
{
    const int fd = portOf(handle)->fd;
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return kFail;
    if (config.baudRate >= 0) {
        const speed_t speed = speedFor(config.baudRate);
        if (speed == B0) {
            errno = EINVAL;
            return kFail;
        }
        cfsetspeed(&tio, speed);
    }
    if (config.dataBits >= 0) {
        tio.c_cflag &= ~CSIZE;
        tio.c_cflag |= config.dataBits == 5 ? CS5 : config.dataBits == 6 ? CS6 : config.dataBits == 7 ? CS7 : CS8;
    }
    if (config.parity >= 0) {
        tio.c_cflag &= ~(PARENB | PARODD);
        if (config.parity == 1)
            tio.c_cflag |= PARENB | PARODD;
        else if (config.parity == 2)
            tio.c_cflag |= PARENB;
    }
    if (config.stopBits >= 0) {
        if (config.stopBits == 2)
            tio.c_cflag |= CSTOPB;
        else
            tio.c_cflag &= ~CSTOPB;
    }
    if (config.flowControl == 0)
        tio.c_cflag &= ~CRTSCTS;
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return kFail;
    if (setLine(fd, TIOCM_DTR, config.dtr) != 0 || setLine(fd, TIOCM_RTS, config.rts) != 0)
        return kFail;
    return 0;
}

SerialPortApi makeTermiosApi()
{
    SerialPortApi api;
    api.listPorts = [](QStringList &) { return 0; };
    api.getPortByName = [](const QByteArray &name, SerialPortHandle *out) {
        struct stat info{};
        if (stat(name.constData(), &info) != 0) {
            *out = nullptr;
            return kFail;
        }
        *out = new TermiosPort{name, -1};
        return 0;
    };
    api.freePort = [](SerialPortHandle handle) { delete portOf(handle); };
    api.portDescription = [](SerialPortHandle) { return std::optional<QString>(QStringLiteral("Pseudo terminal")); };
    api.usbManufacturer = [](SerialPortHandle) { return std::optional<QString>(); };
    api.usbProduct = [](SerialPortHandle) { return std::optional<QString>(); };
    api.usbSerial = [](SerialPortHandle) { return std::optional<QString>(); };
    api.usbVidPid = [](SerialPortHandle, int *, int *) { return -1; };
    api.open = [](SerialPortHandle handle) {
        TermiosPort *port = portOf(handle);
        port->fd = ::open(port->path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (port->fd < 0)
            return kFail;
        termios tio{};
        if (tcgetattr(port->fd, &tio) != 0)
            return kFail;
        cfmakeraw(&tio);
        return tcsetattr(port->fd, TCSANOW, &tio) == 0 ? 0 : kFail;
    };
    api.close = [](SerialPortHandle handle) {
        TermiosPort *port = portOf(handle);
        if (port->fd < 0) {
            errno = EBADF;
            return -1;
        }
        const int result = ::close(port->fd);
        port->fd = -1;
        return result == 0 ? 0 : kFail;
    };
    api.getConfig = readConfig;
    api.setConfig = applyConfig;
    api.flushInput = [](SerialPortHandle handle) { return tcflush(portOf(handle)->fd, TCIFLUSH) == 0 ? 0 : kFail; };
    api.inputWaiting = [](SerialPortHandle handle) {
        int waiting = 0;
        return ioctl(portOf(handle)->fd, FIONREAD, &waiting) == 0 ? waiting : kFail;
    };
    api.nonblockingRead = [](SerialPortHandle handle, char *buffer, std::size_t count) {
        const ssize_t result = ::read(portOf(handle)->fd, buffer, count);
        if (result < 0)
            return errno == EAGAIN ? 0 : kFail;
        return int(result);
    };
    api.blockingRead = [](SerialPortHandle handle, char *buffer, std::size_t count, unsigned timeoutMs) {
        pollfd watch{portOf(handle)->fd, POLLIN, 0};
        const int ready = poll(&watch, 1, int(timeoutMs));
        if (ready < 0)
            return kFail;
        if (ready == 0)
            return 0;
        const ssize_t result = ::read(watch.fd, buffer, count);
        if (result < 0)
            return errno == EAGAIN ? 0 : kFail;
        return int(result);
    };
    api.nonblockingWrite = [](SerialPortHandle handle, const char *buffer, std::size_t count) {
        const ssize_t result = ::write(portOf(handle)->fd, buffer, count);
        if (result < 0)
            return errno == EAGAIN ? 0 : kFail;
        return int(result);
    };
    api.newEventSet = [](SerialPortHandle handle) -> SerialEventSetHandle { return new int(portOf(handle)->fd); };
    api.wait = [](SerialEventSetHandle events, unsigned timeoutMs) {
        pollfd watch{*static_cast<int *>(events), POLLIN, 0};
        return poll(&watch, 1, int(timeoutMs)) < 0 ? kFail : 0;
    };
    api.freeEventSet = [](SerialEventSetHandle events) { delete static_cast<int *>(events); };
    api.lastErrorCode = [] { return errno; };
    api.lastErrorMessage = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    return api;
}

} // namespace

std::shared_ptr<const SerialPortApi> termiosSerialPortApi()
{
    static const auto api = std::make_shared<const SerialPortApi>(makeTermiosApi());
    return api;
}

PtyPair::PtyPair()
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    termios tio{};
    tcgetattr(slave_, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);
    slavePath_ = QByteArray(name);
}

PtyPair::~PtyPair()
{
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
}

bool PtyPair::writeAll(const QByteArray &bytes) const
{
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const ssize_t written = ::write(master_, bytes.constData() + offset, std::size_t(bytes.size() - offset));
        if (written < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        if (written > 0)
            offset += written;
    }
    return true;
}

bool PtyPair::slaveReadable(int waitMs) const
{
    pollfd watch{slave_, POLLIN, 0};
    return poll(&watch, 1, waitMs) > 0;
}

QByteArray PtyPair::readAvailable(int waitMs) const
{
    QByteArray result;
    pollfd watch{master_, POLLIN, 0};
    while (poll(&watch, 1, waitMs) > 0) {
        char buffer[4096];
        const ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count <= 0)
            break;
        result.append(buffer, count);
        waitMs = 0;
    }
    return result;
}

PtyEchoPeer::PtyEchoPeer(int masterFd) : fd_(masterFd)
{
    // Never block on a full pty, so stop() always ends the loop.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] {
        char buffer[4096];
        while (!stop_.load()) {
            pollfd watch{fd_, POLLIN, 0};
            if (poll(&watch, 1, 20) <= 0)
                continue;
            const ssize_t count = ::read(fd_, buffer, sizeof buffer);
            if (count <= 0)
                continue;
            ssize_t offset = 0;
            while (offset < count && !stop_.load()) {
                const ssize_t written = ::write(fd_, buffer + offset, std::size_t(count - offset));
                if (written > 0)
                    offset += written;
            }
            echoed_ += offset;
        }
    });
}

PtyEchoPeer::~PtyEchoPeer() { stop(); }

void PtyEchoPeer::stop()
{
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
}
