#pragma once

#include "common/orvex_exception.h"

#include <optional>

// Failures of an SSH connection, its commands, processes and forwards. The cause is
// the text form of the underlying failure, when there is one.
class SshConnectionException : public OrvexException {
public:
    explicit SshConnectionException(QString message, std::optional<QString> cause = std::nullopt);

    const std::optional<QString> &cause() const { return cause_; }
    QString className() const override;
    QString toString() const override;

private:
    std::optional<QString> cause_;
};

// Where a host presented another key than the one recorded at its first connection, and
// the new key's fingerprint ("<key type> SHA256:<base64>"), so the user can compare it
// with the device before the old record is forgotten.
struct SshHostKeyChange {
    QString host;
    int port = 22;
    QString fingerprint;
};

// The connect was refused because the host's key changed.
class SshHostKeyChangedException : public SshConnectionException {
public:
    explicit SshHostKeyChangedException(SshHostKeyChange change);

    const SshHostKeyChange &change() const { return change_; }
    QString className() const override;

private:
    SshHostKeyChange change_;
};

// Failures of an SFTP session and its file operations.
class SftpConnectionException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// A failure inside the SSH library or on the wire, before it is given a user-facing
// prefix. Its text is what the library reported; it is shown only after such a prefix.
class SshLibraryFailure : public OrvexException {
public:
    explicit SshLibraryFailure(const QString &text) : OrvexException(text) {}
    QString text() const { return message(); }
    QString className() const override;
};

// The device closed an SFTP channel (its server ended): every later request on it fails
// alike, and the SFTP layer reports it as "SFTP 通道已关闭。".
class SftpChannelClosedFailure : public SshLibraryFailure {
public:
    SftpChannelClosedFailure() : SshLibraryFailure(QStringLiteral("SFTP channel closed")) {}
    QString className() const override;
};

// The text form of whatever the current exception is, for "prefix：cause" messages.
QString sshFailureText(const std::exception_ptr &error);
