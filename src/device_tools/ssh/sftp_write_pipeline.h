#pragma once

#include <QByteArray>
#include <QString>

#include <libssh/sftp.h>

#include <deque>
#include <map>
#include <optional>
#include <vector>

// Writes to the files of one SFTP session with many write requests in flight, as
// OpenSSH's client does. libssh 0.10 waits for the answer to every write before it
// sends the next, and it refuses answers to requests it did not send itself, so the
// requests go out on the session's channel directly and their answers are read from
// it directly. Nothing else may read the session while writes are in flight: settle()
// first.
class SftpWritePipeline {
public:
    // The server's refusal of a write.
    struct Refusal {
        int code = 0;
        QString message;
    };

    explicit SftpWritePipeline(sftp_session sftp);

    // Sends `size` bytes to the file at its running offset (which moves on), waiting
    // only for the oldest answers while too many are in flight. Throws
    // SshLibraryFailure when the channel fails or the server answers out of turn.
    void write(quint64 fileId, sftp_file file, const char *data, qsizetype size);
    // Waits for every answer still to come.
    void settle();
    // The first refusal of a write to the file since the last call, if any.
    std::optional<Refusal> takeRefusal(quint64 fileId);

private:
    void send(quint64 fileId, sftp_file file, const char *data, quint32 size);
    void takeAnswer();
    void readExactly(char *destination, qsizetype count);

    sftp_session sftp_;
    std::deque<std::pair<quint32, quint64>> inFlight_;
    std::map<quint64, Refusal> refusals_;
    std::vector<char> request_;
    QByteArray answer_;
};
