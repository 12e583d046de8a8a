#pragma once

#include "lerobot/paths/lerobot_environment.h"
#include "lerobot/runner/lerobot_output_masker.h"
#include "lerobot/runner/lerobot_utf8_converters.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Reads a task's two output streams off the event loop, in two steps on threads of
// their own: one thread reads the pipes, the other decodes, filters and masks what was
// read (so a flood is read while the text before it is being decoded), and the event
// loop receives the sanitised text in batches (one wake-up per frame, or sooner when a
// few full pieces wait), so a flood of output never holds up the interface. The child
// writes into pipes made here (see childOutputFd); nothing else reads them.
class LeRobotOutputPump {
public:
    // ready is called on the decoding thread when text waits to be taken or the pump has
    // ended; it is called again only after take().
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
    // The texts read since the last announcement, in the order they were read;
    // consecutive text of one stream comes as one piece as far as the piece has room.
    QStringList take();
    // Texts taken earlier that no one holds any more: the memory of flood pieces serves
    // later pieces (fresh memory for every piece costs more than the reading itself).
    void recycle(QStringList texts);
    // Once the child has exited: the pump reads what is still in the pipes, releases
    // held tails, announces the rest and ends, without making the caller wait. Output
    // of descendants written later is not read.
    void stop();
    // Whether the pump has ended (after stop() or the end of both streams): then
    // take() holds the last text and the shown output is complete.
    bool ended() const;
    // stop() and waiting for the end.
    void finish();
    // What was shown of each stream, as UTF-8; complete once the pump has ended.
    QByteArray shownOutput() const { return streams_[0].shown; }
    QByteArray shownError() const { return streams_[1].shown; }

private:
    // Reader side.
    struct Stream {
        int readFd = -1;
        int writeFd = -1;
        bool open = false;
        // Decoder side.
        LeRobotUtf8Decoder decoder;
        qint64 decodedBytes = 0;
        LeRobotOutputMasker masker;
        // Stateful, so a character split by a held tail is written whole.
        LeRobotUtf8Encoder encoder;
        // Reads land at its end and stay there when they need no change.
        QByteArray shown;
    };
    enum class ReadOutcome { Read, Empty, Ended };
    // What the reader hands the decoder: bytes of one stream, or (stream -1) the end.
    struct Read {
        int stream = -1;
        QByteArray bytes;
        // Whether the bytes may hold a needle of the masker (see utf8Needles).
        bool needlesSeen = true;
    };

    void readPipes();
    ReadOutcome read(int index);
    QByteArray takeReadBuffer();
    void decode();
    void show(int index, qsizetype from, bool needlesSeen);
    // The piece being filled, for text of the stream with at least room characters;
    // a piece of the other stream or without that room is published first.
    QString &pieceFor(int index, qsizetype room);
    void queue(int index, const QString &masked);
    // Hands the piece being filled to the event loop's side; mutex_ is held.
    void publishLocked();
    void releaseHeld();
    void signalIfDue();
    // The next time the decoder must act without new reads: a held tail's release or
    // the next frame's announcement.
    std::optional<std::chrono::steady_clock::time_point> decoderDeadline() const;
    void pokeDecoder();
    // Interrupts the reader's wait on the pipes (to stop).
    void wake();
    void closeFds();

    std::array<Stream, 2> streams_;
    std::chrono::milliseconds holdRelease_;
    std::function<void()> ready_;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stopRequested_ = false;
    std::thread reader_;
    std::thread decoder_;

    // The masker's needles as UTF-8, looked for by the reader while the bytes are at
    // hand; none when that search cannot tell.
    std::optional<QList<QByteArray>> byteNeedles_;

    std::mutex readsMutex_; // guards what follows up to the next blank line
    std::condition_variable readsChanged_;
    std::condition_variable bufferReturned_;
    std::deque<Read> reads_;
    std::vector<QByteArray> freeBuffers_;
    int buffersMade_ = 0;
    bool decoderPoked_ = false;

    // Decoder side.
    std::chrono::steady_clock::time_point holdDeadline_{};
    std::chrono::steady_clock::time_point nextSignal_{};
    // The piece being filled, the decoder's own until it is published at an announcement
    // (filling it under the lock kept the event loop waiting).
    QString building_;
    int buildingStream_ = -1;
    qsizetype lastPieceSize_ = 0;

    mutable std::mutex mutex_; // guards what follows
    QStringList pending_;
    bool signalled_ = false;
    bool ended_ = false;
};
