#pragma once

#include "device_tools/ssh/sftp_write_pipeline.h"
#include "device_tools/ssh/ssh_worker.h"

#include <QByteArray>
#include <QList>

#include <libssh/sftp.h>

#include <deque>
#include <optional>

// An SFTP session owned by a connection's worker, with the remote files it has open.
// Files live inside the session so that releasing the session closes them first.
class SftpSessionResource : public SshResource {
public:
    // Opens the "sftp" subsystem; throws SshLibraryFailure.
    static std::shared_ptr<SftpSessionResource> open(SshWorker &worker);
    ~SftpSessionResource() override;

    // The session for a library call; requests still in flight are answered first
    // (reads keep their answers), as the library would take their answers as its own.
    sftp_session sftp();
    // The library's description of the last failure of this session.
    QString failureText() const;

    // Opens path for reading; gives the file's id and its size (0 when not reported).
    std::pair<quint64, qint64> openForReading(const QByteArray &path);
    // The next bytes of a file opened for reading, pipelining read-ahead requests; an
    // empty result is the end of the file.
    QByteArray readNext(quint64 fileId);

    quint64 openForWriting(const QByteArray &path);
    // Writes bytes at the file's running offset, in pieces the server accepts. The
    // pieces stay in flight after it returns; a refusal of an earlier piece throws
    // here or in finishWriting().
    void write(quint64 fileId, const QByteArray &bytes);
    // Waits until the server has answered every write to the file; throws when it
    // refused one.
    void finishWriting(quint64 fileId);

    // Closes a file, dropping read-ahead that was not consumed. Unknown ids are ignored.
    void closeFile(quint64 fileId);

    void release(bool sessionAlive) override;

private:
    // A read request in flight; its answer is kept here when another request had to
    // take it off the channel first.
    struct PendingRead {
        uint32_t id = 0;
        bool answered = false;
        QByteArray bytes;
        std::optional<QString> failure;
    };
    struct OpenFile {
        sftp_file file = nullptr;
        std::deque<PendingRead> reads;
        bool endReached = false;
        // Once the server refused a write, later writes to the file are not sent.
        std::optional<QString> refusal;
    };
    explicit SftpSessionResource(sftp_session sftp);
    OpenFile &file(quint64 fileId);
    // libssh reads the next answer off the channel before it looks among the answers
    // it already holds, so a request whose answer another call took first would wait
    // forever. Answers are therefore always taken in the order the requests went out:
    // these take the oldest read still unanswered, or every one.
    bool answerOldestReadBefore(uint32_t id);
    void answerAllReads();
    int takeReadAnswer(OpenFile &open, uint32_t id, char *destination);
    void throwIfRefused(OpenFile &open, quint64 fileId);

    sftp_session sftp_;
    SftpWritePipeline writes_;
    std::map<quint64, OpenFile> files_;
    quint64 nextFileId_ = 1;
};
