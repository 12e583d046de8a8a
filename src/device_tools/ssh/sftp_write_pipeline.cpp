/*
 * Streams file data as raw SFTP write requests without waiting for each answer. write() cuts the
 * data into pieces and sends them until the limit of open requests is reached, then reads one
 * answer for each further piece. Every request is remembered by its id together with the caller's
 * file id, so an answer can be matched to its file in whatever order it comes. A refused write
 * does not throw but is stored until takeRefusal() collects it, so settle() has to run before the
 * absence of a refusal means that the writes succeeded.
 */
#include "device_tools/ssh/sftp_write_pipeline.h"

#include "device_tools/ssh/ssh_exceptions.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {
// OpenSSH's client keeps 64 requests of 32 KiB in flight; 32 of 64 KiB fill the same
// 2 MiB channel window with half the requests.
constexpr qsizetype kPiece = 64 * 1024;
constexpr size_t kMaxInFlight = 32;
// A status answer is a few dozen bytes; anything longer is not one.
constexpr quint32 kMaxAnswer = 64 * 1024;
constexpr quint8 kWriteRequest = 6;   // SSH_FXP_WRITE
constexpr quint8 kStatusAnswer = 101; // SSH_FXP_STATUS

QString lastErrorOf(sftp_session sftp)
{
    const QString text = QString::fromUtf8(ssh_get_error(sftp->session));
    return text.isEmpty() ? QStringLiteral("SFTP channel failed") : text;
}

char *putU32(char *at, quint32 value)
{
    qToBigEndian(value, at);
    return at + 4;
}
} // namespace

SftpWritePipeline::SftpWritePipeline(sftp_session sftp) : sftp_(sftp) {}

void SftpWritePipeline::write(quint64 fileId, sftp_file file, const char *data, qsizetype size)
{
    // With 150,000 bytes the pieces are 65,536, 65,536 and 18,928 long; a size of zero sends
    // nothing.
    for (qsizetype offset = 0; offset < size;) {
        while (inFlight_.size() >= kMaxInFlight)
            takeAnswer();
        const qsizetype length = std::min(kPiece, size - offset);
        send(fileId, file, data + offset, quint32(length));
        offset += length;
    }
}

void SftpWritePipeline::settle()
{
    while (!inFlight_.empty())
        takeAnswer();
}

std::optional<SftpWritePipeline::Refusal> SftpWritePipeline::takeRefusal(quint64 fileId)
{
    const auto found = refusals_.find(fileId);
    if (found == refusals_.end())
        return std::nullopt;
    Refusal refusal = std::move(found->second);
    // Erasing makes room for the next refusal, since takeAnswer() drops any refusal for a file
    // that already has one stored.
    refusals_.erase(found);
    return refusal;
}

void SftpWritePipeline::send(quint64 fileId, sftp_file file, const char *data, quint32 size)
{
    const auto handleLength = quint32(ssh_string_len(file->handle));
    const quint32 id = ++sftp_->id_counter; // libssh's own requests go on numbering after ours
    // Length field, type, request id, handle length, handle, file offset and data length: 29 bytes
    // for a 4-byte handle.
    const qsizetype headerLength = 4 + 1 + 4 + 4 + handleLength + 8 + 4;
    // One buffer for header and bytes, so each request leaves as one channel write.
    request_.resize(size_t(headerLength) + size);
    // The packet length does not count its own four bytes, hence the minus 4.
    char *at = putU32(request_.data(), quint32(headerLength - 4 + size));
    *at++ = char(kWriteRequest);
    at = putU32(at, id);
    at = putU32(at, handleLength);
    std::memcpy(at, ssh_string_data(file->handle), handleLength);
    at += handleLength;
    qToBigEndian(quint64(file->offset), at);
    at += 8;
    at = putU32(at, size);
    std::memcpy(at, data, size);
    const auto total = uint32_t(request_.size());
    if (ssh_channel_write(sftp_->channel, request_.data(), total) != int(total))
        throw SshLibraryFailure(lastErrorOf(sftp_));
    // Moves on before the server has answered, so the next piece lands behind this one; a later
    // refusal does not move it back.
    file->offset += size;
    inFlight_.emplace_back(id, fileId);
}

void SftpWritePipeline::takeAnswer()
{
    // Four bytes of length, one of type and four of request id. The length counts the last five of
    // these, so that many are subtracted when the rest is read.
    char head[9];
    readExactly(head, sizeof head);
    const auto length = qFromBigEndian<quint32>(head);
    const auto type = quint8(head[4]);
    const auto id = qFromBigEndian<quint32>(head + 5);
    const auto request = std::find_if(inFlight_.begin(), inFlight_.end(),
                                      [id](const auto &pending) { return pending.first == id; });
    // Checked before the body is read: a status needs at least its 4-byte code after type and id,
    // and the upper bound keeps a bad length from causing a huge allocation.
    if (type != kStatusAnswer || length < 5 + 4 || length > kMaxAnswer || request == inFlight_.end())
        throw SshLibraryFailure(QStringLiteral("unexpected SFTP answer to a write"));
    const quint64 fileId = request->second;
    inFlight_.erase(request);

    answer_.resize(length - 5);
    readExactly(answer_.data(), answer_.size());
    const auto code = qFromBigEndian<quint32>(answer_.constData());
    if (code == SSH_FX_OK || refusals_.count(fileId) > 0)
        return;
    QString message;
    // The text is optional: it is taken only if its length field is there and the stated length
    // fits in the bytes received.
    if (answer_.size() >= 8) {
        const auto messageLength = qFromBigEndian<quint32>(answer_.constData() + 4);
        if (messageLength <= quint32(answer_.size() - 8))
            message = QString::fromUtf8(answer_.constData() + 8, messageLength);
    }
    refusals_.emplace(fileId, Refusal{int(code), message});
}

void SftpWritePipeline::readExactly(char *destination, qsizetype count)
{
    for (qsizetype filled = 0; filled < count;) {
        const int got = ssh_channel_read(sftp_->channel, destination + filled, uint32_t(count - filled), 0);
        if (got < 0)
            throw SshLibraryFailure(lastErrorOf(sftp_));
        if (got == 0 && ssh_channel_is_eof(sftp_->channel))
            throw SshLibraryFailure(QStringLiteral("SFTP channel closed"));
        // A read of zero bytes without end of file adds nothing and simply goes round again.
        filled += got;
    }
}
