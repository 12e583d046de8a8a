#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

// The rows of a /proc/net/tcp table, each split into its fields (local and remote
// address:port, state, ...).
inline QList<QList<QByteArray>> tcpTableRows(const char *path)
{
    QList<QList<QByteArray>> rows;
    QFile table(QString::fromLatin1(path));
    if (!table.open(QIODevice::ReadOnly))
        return rows;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() >= 4)
            rows << fields;
    }
    return rows;
}

// The port of an "address:port" field of the table.
inline int tcpTablePort(const QByteArray &field)
{
    const QList<QByteArray> parts = field.split(':');
    return parts.size() == 2 ? parts[1].toInt(nullptr, 16) : -1;
}

// Established TCP connections on this machine towards the given server port (the client
// ends, when this process is the only client of the server).
inline int establishedConnectionsTo(int port)
{
    if (!QFile::exists(QStringLiteral("/proc/net/tcp")))
        return -1;
    int count = 0;
    for (const QList<QByteArray> &fields : tcpTableRows("/proc/net/tcp"))
        if (tcpTablePort(fields[2]) == port && fields[3] == "01")
            ++count;
    return count;
}

// Whether a socket on this machine listens on the given local port (IPv4 or IPv6), seen
// without connecting to it.
inline bool listeningOn(int port)
{
    for (const char *path : {"/proc/net/tcp", "/proc/net/tcp6"})
        for (const QList<QByteArray> &fields : tcpTableRows(path))
            if (tcpTablePort(fields[1]) == port && fields[3] == "0A")
                return true;
    return false;
}
