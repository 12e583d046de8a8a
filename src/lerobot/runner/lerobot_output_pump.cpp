#include "lerobot/runner/lerobot_output_pump.h"

#include "lerobot/runner/lerobot_text_search.h"

#include <QVarLengthArray>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Text that trickles in wakes the event loop once per 60 Hz frame at most: every wake-up
// costs the listeners a pass, and more would only slow the interface. A flood wakes it
// sooner (see kPiecesForEarlyWake).
constexpr std::chrono::milliseconds kFrame{16};
// A larger pipe means fewer wake-ups of the writer and of this thread.
constexpr qsizetype kPipeSize = 1024 * 1024;
// Reads small enough that their bytes and text stay in the processor's cache while they
// are decoded and checked.
constexpr qsizetype kReadSize = 64 * 1024;
// Reads waiting for the decoder at most; the reader then waits, and the pipes fill.
constexpr int kMostReadBuffers = 32;
// A stream's shown output first gets this much room. Output that outgrows it is a flood
// (a training log): it gets one reservation large enough for the allocator to map on
// its own, which later grows without copying and whose unwritten pages take no memory.
constexpr qsizetype kFirstOutputCapacity = 256 * 1024;
constexpr qsizetype kFloodOutputCapacity = 64 * 1024 * 1024;
// Huge pages for a flood's memory: fresh memory is paid for page by page, and with
// 4 KiB pages that was most of the time spent reading a training log.
constexpr quintptr kHugePage = 2 * 1024 * 1024;
// The allocator's and the array's headers before the bytes (32 bytes), with room: a
// reservation that is whole huge pages with them is mapped by the kernel on a huge-page
// boundary, so that its first huge page is the reservation's own.
constexpr qsizetype kAllocationHeaders = 64;
// MADV_COLLAPSE, which older system headers lack; older kernels refuse it.
constexpr int kCollapseIntoHugePage = 25;
// Room left at the end is given back when the stream ends.
constexpr qsizetype kMostSlackAtEnd = 64 * 1024;
// Pieces for the event loop. After a piece that had no room for one more read the
// stream is flooding, and later pieces hold a million characters: a flood's frame then
// spans a few pieces, small enough to be written in the cache's reach.
constexpr qsizetype kFirstPieceCapacity = 256 * 1024;
constexpr qsizetype kFloodPieceCapacity = 1024 * 1024;
// Full pieces that wake the event loop before the next frame: a flood's text is then
// taken, and its pieces come back, in short steps rather than a frame's worth at once.
constexpr qsizetype kPiecesForEarlyWake = 4;
// Flood pieces kept for later ones.
constexpr qsizetype kMostSparePieces = 8;
// The decoder drops a byte order mark only among a stream's first bytes.
constexpr qint64 kByteOrderMarkSize = 3;
// What is read after the child's exit: at most a few pipes' worth, so a descendant that
// keeps writing cannot hold the task open.
constexpr int kMostReadsAfterExit = 64;

// The whole huge pages of a reservation, the first one too when it starts on a huge-page
// boundary; a hint the system may ignore.
void adviseHugePages(const void *data, qsizetype size)
{
    const quintptr boundary = quintptr(data) & ~(kHugePage - 1);
    const quintptr begin = quintptr(data) - boundary <= quintptr(kAllocationHeaders) ? boundary : boundary + kHugePage;
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(kHugePage - 1);
    if (end <= begin)
        return;
    ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    // The headers already written there keep that first page small; made huge now, it
    // takes the bytes without one fault per 4 KiB.
    if (begin == boundary)
        ::madvise(reinterpret_cast<void *>(begin), kHugePage, kCollapseIntoHugePage);
}

void reserveOutput(QByteArray &bytes, qsizetype needed)
{
    if (bytes.capacity() >= needed)
        return;
    if (bytes.capacity() < kFirstOutputCapacity && needed <= kFirstOutputCapacity) {
        bytes.reserve(kFirstOutputCapacity);
        return;
    }
    const qsizetype wanted = std::max({needed, 2 * bytes.capacity(), kFloodOutputCapacity});
    const qsizetype hugePages = (wanted + kAllocationHeaders + qsizetype(kHugePage) - 1) / qsizetype(kHugePage);
    const qsizetype capacity = hugePages * qsizetype(kHugePage) - kAllocationHeaders;
    if (bytes.capacity() >= kFloodOutputCapacity) {
        // Grows in place or moves its pages: no byte is copied.
        bytes.reserve(capacity);
        adviseHugePages(bytes.constData(), bytes.capacity());
        return;
    }
    // Advised before the first bytes land: pages written before the advice stay small.
    QByteArray flood;
    flood.reserve(capacity);
    adviseHugePages(flood.constData(), flood.capacity());
    flood.append(bytes);
    bytes = std::move(flood);
}

// Writes text as UTF-8 at the end of bytes, straight into its spare room.
void appendUtf8(QByteArray &bytes, QStringEncoder &encoder, QStringView text)
{
    const qsizetype size = bytes.size();
    const qsizetype needed = size + encoder.requiredSpace(text.size());
    reserveOutput(bytes, needed);
    bytes.resize(needed);
    char *const begin = bytes.data();
    bytes.truncate(encoder.appendToBuffer(begin + size, text) - begin);
}

// Flood pieces the event loop is done with, for later pieces of any task. The heap,
// asked for pieces while a frame's worth was held, kept handing out fresh memory, which
// costs more than decoding into it.
class SparePieces {
public:
    static SparePieces &instance()
    {
        static SparePieces pieces;
        return pieces;
    }

    // An empty piece, with flood capacity when one is spare.
    QString take()
    {
        const std::lock_guard lock(mutex_);
        return pieces_.isEmpty() ? QString() : pieces_.takeLast();
    }

    void give(QString &&piece)
    {
        piece.resize(0); // keeps the memory
        const std::lock_guard lock(mutex_);
        if (pieces_.size() < kMostSparePieces)
            pieces_.append(std::move(piece));
    }

private:
    std::mutex mutex_;
    QStringList pieces_;
};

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
      holdRelease_(holdRelease), ready_(std::move(ready)),
      // Both streams' maskers look for the same needles.
      byteNeedles_(streams_[0].masker.utf8Needles())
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
    decoder_ = std::thread(&LeRobotOutputPump::decode, this);
    reader_ = std::thread(&LeRobotOutputPump::readPipes, this);
}

QStringList LeRobotOutputPump::take()
{
    QStringList texts;
    {
        const std::lock_guard lock(mutex_);
        signalled_ = false;
        texts = std::exchange(pending_, {});
        if (ended_)
            return texts;
    }
    // Text read since the announcement waits in the piece being filled.
    pokeDecoder();
    return texts;
}

void LeRobotOutputPump::recycle(QStringList texts)
{
    for (QString &text : texts)
        if (text.capacity() >= kFloodPieceCapacity && text.isDetached())
            SparePieces::instance().give(std::move(text));
}

void LeRobotOutputPump::stop()
{
    stopRequested_ = true;
    wake();
}

bool LeRobotOutputPump::ended() const
{
    const std::lock_guard lock(mutex_);
    return ended_;
}

void LeRobotOutputPump::finish()
{
    if (!reader_.joinable())
        return;
    stop();
    reader_.join();
    decoder_.join();
}

void LeRobotOutputPump::pokeDecoder()
{
    {
        const std::lock_guard lock(readsMutex_);
        decoderPoked_ = true;
    }
    readsChanged_.notify_one();
}

void LeRobotOutputPump::wake()
{
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(wakeFds_[1], &wake, 1);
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

void LeRobotOutputPump::readPipes()
{
    bool stopping = false;
    while (!stopping && (streams_[0].open || streams_[1].open)) {
        pollfd fds[3] = {{wakeFds_[0], POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        for (int index = 0; index < 2; ++index)
            fds[index + 1].fd = streams_[index].open ? streams_[index].readFd : -1;
        if (::poll(fds, 3, -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents != 0) {
            char drained[64];
            while (::read(wakeFds_[0], drained, sizeof drained) > 0) {
            }
            stopping = stopRequested_;
        }
        for (int index = 0; index < 2; ++index) {
            if ((fds[index + 1].revents == 0 && !stopping) || !streams_[index].open)
                continue;
            // After the child's exit, what is left in the pipe is read in one go.
            int reads = stopping ? kMostReadsAfterExit : 1;
            ReadOutcome outcome = ReadOutcome::Read;
            while (reads-- > 0 && outcome == ReadOutcome::Read)
                outcome = read(index);
            if (outcome == ReadOutcome::Ended)
                streams_[index].open = false;
        }
    }
    // Both streams ended or the child has exited: the decoder finishes.
    {
        const std::lock_guard lock(readsMutex_);
        reads_.push_back(Read{});
    }
    readsChanged_.notify_one();
}

LeRobotOutputPump::ReadOutcome LeRobotOutputPump::read(int index)
{
    QByteArray buffer = takeReadBuffer();
    buffer.resize(kReadSize);
    const ssize_t count = ::read(streams_[index].readFd, buffer.data(), size_t(kReadSize));
    const bool empty = count < 0 && (errno == EAGAIN || errno == EINTR);
    buffer.truncate(std::max<ssize_t>(count, 0));
    // Looked for here, beside the reads, so the decoder does not read the text for them.
    bool needlesSeen = count > 0;
    if (needlesSeen && byteNeedles_) {
        const QVarLengthArray<QByteArrayView, 8> needles(byteNeedles_->cbegin(), byteNeedles_->cend());
        needlesSeen = leRobotTextContainsAny(QByteArrayView(buffer), needles);
    }
    {
        const std::lock_guard lock(readsMutex_);
        if (count > 0)
            reads_.push_back(Read{index, std::move(buffer), needlesSeen});
        else
            freeBuffers_.push_back(std::move(buffer));
    }
    if (count > 0) {
        readsChanged_.notify_one();
        return ReadOutcome::Read;
    }
    return empty ? ReadOutcome::Empty : ReadOutcome::Ended;
}

QByteArray LeRobotOutputPump::takeReadBuffer()
{
    std::unique_lock lock(readsMutex_);
    bufferReturned_.wait(lock, [this] { return !freeBuffers_.empty() || buffersMade_ < kMostReadBuffers; });
    if (freeBuffers_.empty()) {
        ++buffersMade_;
        return QByteArray(kReadSize, Qt::Uninitialized);
    }
    QByteArray buffer = std::move(freeBuffers_.back());
    freeBuffers_.pop_back();
    return buffer;
}

std::optional<Clock::time_point> LeRobotOutputPump::decoderDeadline() const
{
    std::optional<Clock::time_point> deadline;
    if (streams_[0].masker.holding() || streams_[1].masker.holding())
        deadline = holdDeadline_;
    const std::lock_guard lock(mutex_);
    if ((!pending_.isEmpty() || !building_.isEmpty()) && !signalled_)
        deadline = deadline ? std::min(*deadline, nextSignal_) : nextSignal_;
    return deadline;
}

void LeRobotOutputPump::decode()
{
    std::deque<Read> batch;
    for (bool ended = false; !ended;) {
        // Wait for reads, for the end of a held tail's quiet time, for the next frame
        // when text waits to be announced, or for the event loop having taken the text.
        const auto deadline = decoderDeadline();
        {
            std::unique_lock lock(readsMutex_);
            const auto due = [this] { return !reads_.empty() || decoderPoked_; };
            if (deadline)
                readsChanged_.wait_until(lock, *deadline, due);
            else
                readsChanged_.wait(lock, due);
            decoderPoked_ = false;
            batch.swap(reads_);
        }
        for (Read &read : batch) {
            if (read.stream < 0) {
                ended = true;
                break;
            }
            Stream &stream = streams_[read.stream];
            const qsizetype from = stream.shown.size();
            reserveOutput(stream.shown, from + read.bytes.size());
            stream.shown.append(read.bytes);
            // The bytes are kept now: the reader may refill their buffer while they are
            // decoded (holding a whole batch's buffers stopped it for as long).
            {
                const std::lock_guard lock(readsMutex_);
                freeBuffers_.push_back(std::move(read.bytes));
            }
            bufferReturned_.notify_one();
            show(read.stream, from, read.needlesSeen);
        }
        batch.clear();
        if (!ended && (streams_[0].masker.holding() || streams_[1].masker.holding()) && Clock::now() >= holdDeadline_)
            releaseHeld();
        signalIfDue();
    }
    // Both streams ended or the child has exited: nothing more is held back.
    releaseHeld();
    for (Stream &stream : streams_)
        if (stream.shown.capacity() - stream.shown.size() > kMostSlackAtEnd)
            stream.shown.squeeze();
    bool announce = false;
    {
        const std::lock_guard lock(mutex_);
        publishLocked();
        ended_ = true;
        announce = !std::exchange(signalled_, true);
    }
    if (announce)
        ready_();
}

void LeRobotOutputPump::show(int index, qsizetype from, bool needlesSeen)
{
    Stream &stream = streams_[index];
    const QByteArrayView bytes = QByteArrayView(stream.shown).sliced(from);
    // Bytes that hold none of the needles tell about the text only when no character
    // of the read before was left half-way.
    const bool needleFree = !needlesSeen && stream.decoder.betweenCharacters();
    // The bytes as written are the shown text when no character was left half-way
    // before or after them, none was undecodable, no byte order mark was dropped and
    // neither the noise filter nor the masker changes the text: the usual case, which
    // then costs no encoding.
    const bool settledBefore = stream.decoder.betweenCharacters() && stream.encoder.betweenCharacters()
                               && !stream.masker.holding() && stream.decodedBytes >= kByteOrderMarkSize;
    const qsizetype replacements = stream.decoder.replacements();
    // Decoded straight into the piece being filled, where the text stays unless the
    // filter or the masker changes it. Undecodable bytes become U+FFFD; the task goes on.
    QString &piece = pieceFor(index, stream.decoder.requiredSpace(bytes.size()));
    const qsizetype start = piece.size();
    piece.resize(start + stream.decoder.requiredSpace(bytes.size()));
    QChar *const begin = piece.data() + start;
    piece.truncate(stream.decoder.appendToBuffer(begin, bytes) - piece.constData());
    stream.decodedBytes += bytes.size();
    const bool settledAfter = stream.decoder.betweenCharacters() && stream.decoder.replacements() == replacements;

    const QStringView decoded = QStringView(piece).sliced(start);
    if (needleFree ? stream.masker.leavesNeedleFreeAsIs(decoded) : stream.masker.leavesAsIs(decoded)) {
        if (!settledBefore || !settledAfter) {
            stream.shown.truncate(from);
            appendUtf8(stream.shown, stream.encoder, decoded);
        }
        return;
    }
    const QString text = decoded.toString();
    piece.truncate(start);
    const QString filtered = filterLeRobotRuntimeNoise(text);
    stream.shown.truncate(from);
    if (filtered.isEmpty())
        return;
    const QString masked = stream.masker.push(filtered);
    if (stream.masker.holding())
        holdDeadline_ = Clock::now() + holdRelease_;
    appendUtf8(stream.shown, stream.encoder, masked);
    queue(index, masked);
}

QString &LeRobotOutputPump::pieceFor(int index, qsizetype room)
{
    if (!building_.isEmpty() && (buildingStream_ != index || building_.capacity() - building_.size() < room)) {
        const std::lock_guard lock(mutex_);
        publishLocked();
    }
    if (building_.isEmpty()) {
        const bool flooding = lastPieceSize_ >= kFirstPieceCapacity - kReadSize;
        if (flooding)
            building_ = SparePieces::instance().take();
        const qsizetype wanted = std::max(room, flooding ? kFloodPieceCapacity : kFirstPieceCapacity);
        if (building_.capacity() < wanted)
            building_.reserve(wanted);
        buildingStream_ = index;
    }
    return building_;
}

void LeRobotOutputPump::queue(int index, const QString &masked)
{
    if (!masked.isEmpty())
        pieceFor(index, masked.size()) += masked;
}

void LeRobotOutputPump::publishLocked()
{
    if (building_.isEmpty())
        return;
    lastPieceSize_ = building_.size();
    // A piece far from full gives its room back: a listener may keep the text for long.
    if (building_.size() < kFirstPieceCapacity / 2)
        building_.squeeze();
    pending_.append(std::exchange(building_, QString()));
}

void LeRobotOutputPump::releaseHeld()
{
    for (int index = 0; index < 2; ++index) {
        Stream &stream = streams_[index];
        if (!stream.masker.holding())
            continue;
        const QString rest = stream.masker.flush();
        appendUtf8(stream.shown, stream.encoder, rest);
        queue(index, rest);
    }
}

void LeRobotOutputPump::signalIfDue()
{
    const bool frameDue = Clock::now() >= nextSignal_;
    {
        const std::lock_guard lock(mutex_);
        if (signalled_ || (!frameDue && pending_.size() < kPiecesForEarlyWake))
            return;
        if (frameDue)
            publishLocked();
        if (pending_.isEmpty())
            return;
        signalled_ = true;
    }
    nextSignal_ = Clock::now() + kFrame;
    ready_();
}
