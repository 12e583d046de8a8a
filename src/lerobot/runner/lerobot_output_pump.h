#pragma once

#include "lerobot/paths/lerobot_environment.h"
#include "lerobot/runner/lerobot_output_masker.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

// Reads a task's two output streams on a thread of its own: decoding, the noise filter
// and masking happen there, and the event loop receives the sanitised text in batches
// (at most one wake-up per frame), so a flood of output never holds up the interface.
// The child writes into pipes made here (see childOutputFd); nothing else reads them.
class LeRobotOutputPump {
public:
    // ready is called on the pump's thread when text waits to be taken; it is called
    // again only after take().
    LeRobotOutputPump(const LeRobotEnvironment &taskEnvironment, std::chrono::milliseconds holdRelease,
                      std::function<void()> ready);
    ~LeRobotOutputPump();

    LeRobotOutputPump(const LeRobotOutputPump &) = delete;
    LeRobotOutputPump &operator=(const LeRobotOutputPump &) = delete;

    // Makes both pipes; false when the system refuses.
    bool open();
    // The write ends, to be placed on the child's descriptors 1 and 2 after the fork.
    int childOutputFd() const { return streams_[0].writeFd; }
    int childErrorFd() const { return streams_[1].writeFd; }
    // Once the child holds the write ends: closes this side's copies and starts reading.
    void start();
    // The texts read since the last call, in the order they were read; consecutive text
    // of one stream comes as one piece.
    QStringList take();
    // Texts taken earlier that no one holds any more: their memory serves later batches
    // (fresh memory for every batch costs more than the reading itself).
    void recycle(QStringList texts);
    // Once the child has exited: reads what is still in the pipes, releases held tails
    // and stops the thread. Output of descendants written later is not read.
    void finish();
    // What was shown of each stream, as UTF-8; complete after finish().
    QByteArray shownOutput() const { return streams_[0].shown; }
    QByteArray shownError() const { return streams_[1].shown; }

private:
    struct Stream {
        int readFd = -1;
        int writeFd = -1;
        bool open = false;
        QStringDecoder decoder{QStringDecoder::Utf8};
        LeRobotOutputMasker masker;
        // Stateful, so a character split by a held tail is written whole.
        QStringEncoder encoder{QStringEncoder::Utf8};
        QByteArray shown;
        // The last read as decoded; its memory serves read after read.
        QString text;
    };

    void run();
    void show(int index, const QString &text);
    void append(int index, const QString &masked);
    void releaseHeld();
    void signalIfDue();
    void closeFds();

    std::array<Stream, 2> streams_;
    std::chrono::milliseconds holdRelease_;
    std::function<void()> ready_;
    int wakeFds_[2] = {-1, -1};
    QByteArray buffer_;
    std::thread thread_;
    std::chrono::steady_clock::time_point holdDeadline_{};
    std::chrono::steady_clock::time_point nextSignal_{};

    std::mutex mutex_; // guards what follows
    QStringList pending_;
    QStringList spare_;
    int pendingStream_ = -1;
    bool signalled_ = false;
};
