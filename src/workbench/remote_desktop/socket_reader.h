#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractSocket;

// The text of the RfbException a read throws once the peer has closed the connection.
QString remoteDesktopDisconnectedMessage();

// Turns a socket's stream of bytes into exact reads for the RFB coroutines. Bytes stay
// in the socket's own buffer (or on the connection) until a read takes them, so a read
// can copy them straight to where they belong. At most one coroutine waits at a time; it resumes from the
// event loop, never inside one of the socket's signals.
//
// A read that cannot be answered throws: RfbConnectionException for a socket error
// (the first one the socket reported), RfbException "远程桌面连接已断开。" once the peer
// has closed the connection, and the same after abort().
class SocketReader : public QObject {
    Q_OBJECT

public:
    explicit SocketReader(QObject *parent = nullptr);
    ~SocketReader() override;

    // Listens to the socket's data, end, errors, connection and encryption.
    void bind(QAbstractSocket *socket);

    // Exactly `count` bytes (none for a count of 0 or less). For small counts: the
    // bytes are collected in a new array.
    QCoro::Task<QByteArray> read(qint64 count);
    // Exactly `count` bytes copied to `destination` as they arrive.
    QCoro::Task<> readInto(char *destination, qint64 count);
    // Takes and drops exactly `count` bytes without holding them.
    QCoro::Task<> skip(qint64 count);
    // Copies what has arrived, at most `maximum` bytes, and returns how many: first
    // what the socket buffered, then what waits on the connection.
    qint64 takeAvailable(char *destination, qint64 maximum);
    // Waits until more bytes are buffered; throws when none can come.
    QCoro::Task<> waitForMore();

    // Waits until the socket's connection is established; throws on a socket error or
    // when `timeoutMs` pass first.
    QCoro::Task<> waitForConnected(int timeoutMs);
    // Waits until the socket's TLS handshake has finished.
    QCoro::Task<> waitForEncrypted();

    // Stops listening to the socket so that no further bytes of the plain connection
    // reach this reader; bytes it has not taken yet are dropped.
    void pauseForUpgrade();
    // Makes the waiting read (and every later one) fail at once. The waiter has
    // resumed and unwound before this returns, so the owner may go away after it.
    void abort();

Q_SIGNALS:
    // Something the waiter may be waiting for has happened.
    void activity();

private:
    QCoro::Task<> waitForActivity();
    void queueActivity();
    void throwIfEnded() const;
    qint64 buffered() const;
    qint64 takeFromConnection(char *destination, qint64 maximum);

    QPointer<QAbstractSocket> socket_;
    QList<QMetaObject::Connection> connections_;
    QTimer connectDeadline_;
    std::optional<QString> error_;
    bool done_ = false;
    bool aborted_ = false;
    bool timedOut_ = false;
    bool activityQueued_ = false;
};
