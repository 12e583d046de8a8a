#include "lerobot/runner/lerobot_output_pump.h"

#include <algorithm>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// One wake-up of the event loop per 60 Hz frame at most: each costs the listeners a
// pass over the text, and more would only slow the interface.
constexpr std::chrono::milliseconds kFrame{16};
// Larger pipes and reads mean fewer wake-ups of the writer and of this thread.
constexpr qsizetype kPipeSize = 1024 * 1024;
// Room for the first chunks of a stream's shown output; a training log then grows it
// by doubling.
constexpr qsizetype kFirstOutputCapacity = 64 * 1024;
constexpr qsizetype kFirstBatchCapacity = 256 * 1024;
// Both streams' batches of one frame and the next.
constexpr qsizetype kMostSpareBatches = 4;
// What is read after the child's exit: at most a few pipes' worth, so a descendant that
// keeps writing cannot hold the task open.
constexpr int kMostReadsAfterExit = 16;

enum class ReadOutcome { Read, Empty, Ended };

// Writes text as UTF-8 at the end of bytes, straight into its spare room.
void appendUtf8(QByteArray &bytes, QStringEncoder &encoder, const QString &text)
{
    const qsizetype size = bytes.size();
    const qsizetype needed = size + encoder.requiredSpace(text.size());
    if (bytes.capacity() < needed)
        bytes.reserve(std::max({needed, 2 * bytes.capacity(), kFirstOutputCapacity}));
    bytes.resize(needed);
    char *const begin = bytes.data();
    bytes.truncate(encoder.appendToBuffer(begin + size, text) - begin);
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

LeRobotOutputPump::LeRobotOutputPump(const LeRobotEnvironment &taskEnvironment, std::chrono::milliseconds holdRelease,
                                     std::function<void()> ready)
    : streams_{Stream{.masker = LeRobotOutputMasker(taskEnvironment)}, Stream{.masker = LeRobotOutputMasker(taskEnvironment)}},
      holdRelease_(holdRelease), ready_(std::move(ready))
{
}

LeRobotOutputPump::~LeRobotOutputPump()
{
    finish();
    closeFds();
}

bool LeRobotOutputPump::open()
{
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    for (Stream &stream : streams_) {
        int fds[2];
        // Close-on-exec keeps other children from holding the pipes; the child's own
        // copies on 1 and 2 do not have it.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        stream.readFd = fds[0];
        stream.writeFd = fds[1];
        // Only this end: the child's writes block as usual when the pipe is full.
        ::fcntl(stream.readFd, F_SETFL, ::fcntl(stream.readFd, F_GETFL) | O_NONBLOCK);
        ::fcntl(stream.readFd, F_SETPIPE_SZ, int(kPipeSize));
    }
    return true;
}

void LeRobotOutputPump::start()
{
    for (Stream &stream : streams_) {
        closeFd(stream.writeFd);
        stream.open = stream.readFd >= 0;
    }
    buffer_.resize(kPipeSize);
    thread_ = std::thread(&LeRobotOutputPump::run, this);
}

QStringList LeRobotOutputPump::take()
{
    const std::lock_guard lock(mutex_);
    signalled_ = false;
    pendingStream_ = -1;
    return std::exchange(pending_, {});
}

void LeRobotOutputPump::recycle(QStringList texts)
{
    const std::lock_guard lock(mutex_);
    for (QString &text : texts)
        if (spare_.size() < kMostSpareBatches && text.isDetached()) {
            text.resize(0); // keeps the memory
            spare_.append(std::move(text));
        }
}

void LeRobotOutputPump::finish()
{
    if (!thread_.joinable())
        return;
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(wakeFds_[1], &wake, 1);
    thread_.join();
}

void LeRobotOutputPump::closeFds()
{
    for (Stream &stream : streams_) {
        closeFd(stream.readFd);
        closeFd(stream.writeFd);
    }
    closeFd(wakeFds_[0]);
    closeFd(wakeFds_[1]);
}

void LeRobotOutputPump::run()
{
    bool stopping = false;
    while (!stopping && (streams_[0].open || streams_[1].open)) {
        pollfd fds[3] = {{wakeFds_[0], POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        for (int index = 0; index < 2; ++index)
            fds[index + 1].fd = streams_[index].open ? streams_[index].readFd : -1;

        // Wait for output, for the end of a held tail's quiet time or for the next frame
        // when text waits to be announced.
        std::optional<Clock::time_point> deadline;
        if (streams_[0].masker.holding() || streams_[1].masker.holding())
            deadline = holdDeadline_;
        {
            const std::lock_guard lock(mutex_);
            if (!pending_.isEmpty() && !signalled_)
                deadline = deadline ? std::min(*deadline, nextSignal_) : nextSignal_;
        }
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            timeout = int(std::clamp<qint64>(left, 0, 60000));
        }
        if (::poll(fds, 3, timeout) < 0 && errno != EINTR)
            break;

        stopping = fds[0].revents != 0;
        for (int index = 0; index < 2; ++index) {
            if ((fds[index + 1].revents == 0 && !stopping) || !streams_[index].open)
                continue;
            // After the child's exit, what is left in the pipe is read in one go.
            int reads = stopping ? kMostReadsAfterExit : 1;
            ReadOutcome outcome = ReadOutcome::Read;
            while (reads-- > 0 && outcome == ReadOutcome::Read) {
                const ssize_t count = ::read(streams_[index].readFd, buffer_.data(), buffer_.size());
                if (count > 0) {
                    Stream &stream = streams_[index];
                    // Undecodable bytes become U+FFFD; the task goes on.
                    stream.text.resize(stream.decoder.requiredSpace(count));
                    QChar *const begin = stream.text.data();
                    stream.text.truncate(stream.decoder.appendToBuffer(begin, QByteArrayView(buffer_.constData(), count)) - begin);
                    show(index, stream.text);
                } else if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
                    outcome = ReadOutcome::Empty;
                } else {
                    outcome = ReadOutcome::Ended;
                }
            }
            if (outcome == ReadOutcome::Ended)
                streams_[index].open = false;
        }
        if (!stopping && (streams_[0].masker.holding() || streams_[1].masker.holding()) && Clock::now() >= holdDeadline_)
            releaseHeld();
        signalIfDue();
    }
    // Both streams ended or the child has exited: nothing more is held back.
    releaseHeld();
    nextSignal_ = {};
    signalIfDue();
}

void LeRobotOutputPump::show(int index, const QString &text)
{
    Stream &stream = streams_[index];
    const QString filtered = filterLeRobotRuntimeNoise(text);
    if (filtered.isEmpty())
        return;
    const QString masked = stream.masker.push(filtered);
    if (stream.masker.holding())
        holdDeadline_ = Clock::now() + holdRelease_;
    append(index, masked);
}

void LeRobotOutputPump::append(int index, const QString &masked)
{
    if (masked.isEmpty())
        return;
    Stream &stream = streams_[index];
    appendUtf8(stream.shown, stream.encoder, masked);
    const std::lock_guard lock(mutex_);
    if (pendingStream_ != index || pending_.isEmpty()) {
        // A batch of its own, so the scratch text keeps its memory for the next read.
        pending_.append(spare_.isEmpty() ? QString() : spare_.takeLast());
        pending_.last().reserve(std::max(masked.size(), kFirstBatchCapacity));
        pendingStream_ = index;
    }
    pending_.last() += masked;
}

void LeRobotOutputPump::releaseHeld()
{
    for (int index = 0; index < 2; ++index)
        if (streams_[index].masker.holding())
            append(index, streams_[index].masker.flush());
}

void LeRobotOutputPump::signalIfDue()
{
    {
        const std::lock_guard lock(mutex_);
        if (pending_.isEmpty() || signalled_ || Clock::now() < nextSignal_)
            return;
        signalled_ = true;
    }
    nextSignal_ = Clock::now() + kFrame;
    ready_();
}
