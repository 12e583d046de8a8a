#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

// Established TCP connections on this machine towards the given server port (the client
// ends, when this process is the only client of the server).
inline int establishedConnectionsTo(int port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 4)
            continue;
        const QList<QByteArray> remote = fields[2].split(':');
        if (remote.size() == 2 && remote[1].toInt(nullptr, 16) == port && fields[3] == "01")
            ++count;
    }
    return count;
}
