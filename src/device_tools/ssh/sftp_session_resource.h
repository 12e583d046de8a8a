#pragma once

#include "device_tools/ssh/sftp_write_pipeline.h"
#include "device_tools/ssh/ssh_worker.h"

#include <QByteArray>
#include <QList>

#include <libssh/sftp.h>

#include <deque>

// An SFTP session owned by a connection's worker, with the remote files it has open.
// Files live inside the session so that releasing the session closes them first.
class SftpSessionResource : public SshResource {
public:
    // Opens the "sftp" subsystem; throws SshLibraryFailure.
    static std::shared_ptr<SftpSessionResource> open(SshWorker &worker);
    ~SftpSessionResource() override;

    // The session for a library call; writes still in flight are settled first, as
    // the library would refuse their answers.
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
    struct OpenFile {
        sftp_file file = nullptr;
        std::deque<int> pendingReads;
        bool endReached = false;
    };
    explicit SftpSessionResource(sftp_session sftp);
    OpenFile &file(quint64 fileId);
    void drain(OpenFile &open);
    bool anyReadAhead() const;
    void throwIfRefused(quint64 fileId);

    sftp_session sftp_;
    SftpWritePipeline writes_;
    std::map<quint64, OpenFile> files_;
    quint64 nextFileId_ = 1;
};
