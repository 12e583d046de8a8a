#pragma once

#include "agent/agent_conversation_snapshot.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The conversation file's reading and writing, run on worker threads (the file can
// hold long histories with Base64 images of every device). Nothing here throws.
//
// The file is trusted by its identity: after this process has decoded the whole
// file, or written it, the file with the same device, inode, size and modification
// time is known to be valid JSON. A trusted file is only split into its members
// (one per conversation key); only the member asked for is decoded, and a save
// carries the other members over as text. Any other file is decoded whole through
// AtomicJsonFile (which recovers a lone ".tmp" and keeps an unreadable file aside).
namespace AgentConversationFileIo {

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    bool operator==(const FileIdentity &) const = default;
};

struct ReadOutcome {
    std::optional<AgentConversationSnapshot> snapshot;
    std::optional<FileIdentity> trusted;
};

struct WriteOutcome {
    bool written = false;
    QString failure; // the user-facing sentence when not written
    QStringList failedCommand;
    std::optional<FileIdentity> trusted;
};

using KeyedSnapshots = std::vector<std::pair<QString, AgentConversationSnapshot>>;

// The snapshot stored under key; none when the file, the key or a usable snapshot is missing.
ReadOutcome read(const QString &path, const QString &key, const std::optional<FileIdentity> &trusted);

// Replaces the members of the given keys (in order; a later snapshot of the same key
// wins), keeps every other member, writes the file atomically and owner-only.
WriteOutcome write(const QString &path, const KeyedSnapshots &snapshots, const std::optional<FileIdentity> &trusted);

} // namespace AgentConversationFileIo
