#pragma once

#include "device_tools/serial/serial_port_api.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <thread>

// A binding of the serial service's library table to plain termios calls on a device
// path, so the service can run over a pseudo-terminal (which the serial library refuses).
// Like the library, it answers a full driver with 0 bytes written, and the control lines
// fail where the device has none (a pty answers ENOTTY).
std::shared_ptr<const SerialPortApi> termiosSerialPortApi();

// A pseudo-terminal pair in raw mode: the service opens slavePath(); the test plays the
// device on masterFd().
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isOpen() const { return master_ >= 0; }
    int masterFd() const { return master_; }
    QByteArray slavePath() const { return slavePath_; }

    // Writes all of bytes to the master side (blocking).
    bool writeAll(const QByteArray &bytes) const;
    // Whether the slave side has input to read within waitMs (the pty passes bytes on
    // asynchronously).
    bool slaveReadable(int waitMs) const;
    // Reads what arrives on the master side within waitMs.
    QByteArray readAvailable(int waitMs) const;

private:
    int master_ = -1;
    int slave_ = -1;
    QByteArray slavePath_;
};

// Sends back everything that arrives on the master side until stopped.
class PtyEchoPeer {
public:
    explicit PtyEchoPeer(int masterFd);
    ~PtyEchoPeer();
    void stop();
    qint64 echoedBytes() const { return echoed_.load(); }

private:
    int fd_;
    std::atomic_bool stop_{false};
    std::atomic<qint64> echoed_{0};
    std::thread thread_;
};
