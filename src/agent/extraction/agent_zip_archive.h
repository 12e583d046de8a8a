#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One entry of an Office package.
struct AgentZipEntry {
    QString name;
    bool isFile = true;
    QByteArray content;
};

// A ZIP archive held in memory, decoded whole. The expanded-size limit counts the
// bytes actually inflated, so an archive that under-declares its sizes is stopped
// at the limit instead of being inflated to the end.
class AgentZipArchive {
public:
    // Throws AgentFormatException: the archive is damaged, or its file entries inflate
    // to more than expandedLimit bytes ("文档展开后超过 40 MB。").
    static AgentZipArchive decode(const QByteArray &bytes, qint64 expandedLimit);

    const QList<AgentZipEntry> &entries() const { return entries_; }
    // The first entry of that exact name, or nullptr.
    const AgentZipEntry *find(const QString &name) const;

private:
    QList<AgentZipEntry> entries_;
};
